/*
 * One static table drives the QML items, the selected index and navigation, so an index means the
 * same destination in all three and reordering rows moves it everywhere. A location set from
 * outside only changes the selection; navigate() asks the router to go and leaves the stored
 * location alone.
 */
#include "shell_screen.h"

#include "app_router.h"

namespace velmora {

const QList<ShellScreen::NavItem>& ShellScreen::navTable()
{
    static const QList<NavItem> table = {
        {"search", "Search", "/search"},  {"live_tv", "Live TV", "/live"},
        {"movie", "Movies", "/movies"},   {"collection", "Series", "/series"},
        {"heart", "Library", "/library"}, {"settings", "Settings", "/settings"},
    };
    return table;
}

int ShellScreen::currentIndexFor(const QString& location)
{
    const QString path = location.section(u'?', 0, 0);
    const QList<NavItem>& table = navTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        // The slash added before the prefix test makes whole segments match: "/movies/12" selects
        // index 2, while "/moviesx" matches no row and ends at 0.
        const QString item = QString::fromLatin1(table[i].path);
        if (path == item || path.startsWith(item + u'/'))
            return int(i);
    }
    return 0;
}

void ShellScreen::setLocation(const QString& location)
{
    if (m_location == location)
        return;
    m_location = location;
    emit locationChanged();
}

QVariantList ShellScreen::navItems() const
{
    QVariantList items;
    for (const NavItem& item : navTable())
        items.append(QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(item.icon)},
                                 {QStringLiteral("caption"), QString::fromUtf8(item.caption)},
                                 {QStringLiteral("path"), QString::fromLatin1(item.path)}});
    return items;
}

void ShellScreen::navigate(int index)
{
    const QList<NavItem>& table = navTable();
    if (index >= 0 && index < table.size())
        AppRouter::instance()->go(QString::fromLatin1(table[index].path));
}

} // namespace velmora
