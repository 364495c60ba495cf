/*
 * Backs the navigation frame: it turns the current location into the index of the destination to
 * highlight, and a chosen index back into a location for the router. Both directions, and the list
 * given to QML, read navTable(), so an index means the same entry everywhere.
 */
#include "shell_screen.h"

#include "app_router.h"
#include "route_table.h"

#include <QUrlQuery>

namespace velmora {

const QList<ShellScreen::NavItem>& ShellScreen::navTable()
{
    static const QList<NavItem> table = {
        {"search", "Search", "/search"},       {"live_tv", "Live TV", "/live"},
        {"schedule", "TV Guide", "/epg"},      {"movie", "Movies", "/movies"},
        {"collection", "Series", "/series"},   {"heart", "Library", "/library"},
        {"settings", "Settings", "/settings"},
    };
    return table;
}

int ShellScreen::currentIndexFor(const QString& location)
{
    // Both section() calls cut at the first "?": field 0 is the path, everything from field 1 on
    // is the query.
    QString path = location.section(u'?', 0, 0);
    // A category's whole list belongs to its home.
    if (path == u"/browse")
        path =
            BrowseArgs::fromQuery(QUrlQuery(location.section(u'?', 1))).type == ContentKind::Series
                ? QStringLiteral("/series")
                : QStringLiteral("/movies");
    const QList<NavItem>& table = navTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const QString item = QString::fromLatin1(table[i].path);
        // The added slash keeps a path such as "/moviesold" from selecting Movies.
        if (path == item || path.startsWith(item + u'/'))
            return int(i);
    }
    return -1; // a page of none of them marks none
}

void ShellScreen::setLocation(const QString& location)
{
    // An unchanged location emits nothing; a changed one also refreshes currentIndex, which shares
    // this signal.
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
    // Ignores an index outside the table, including the -1 of currentIndexFor().
    if (index >= 0 && index < table.size())
        AppRouter::instance()->go(QString::fromLatin1(table[index].path));
}

} // namespace velmora
