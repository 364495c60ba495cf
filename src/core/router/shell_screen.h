#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Frames the in-shell pages with the six destinations: a sidebar on wide
// windows, a bottom bar on narrow ones. It keeps no state of its own.
class ShellScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY locationChanged)
    Q_PROPERTY(QVariantList navItems READ navItems CONSTANT)

public:
    using QObject::QObject;

    struct NavItem
    {
        const char* icon;
        const char* caption;
        const char* path;
    };
    static const QList<NavItem>& navTable();

    // The first destination whose path is the location's path or a folder of
    // it ("/movies/12" selects Movies); 0 when none is.
    static int currentIndexFor(const QString& location);
    // Wider than 1000 pixels: the sidebar; otherwise the bottom bar.
    Q_INVOKABLE static bool useSidebar(qreal width) { return width > 1000; }

    QString location() const { return m_location; }
    void setLocation(const QString& location);
    int currentIndex() const { return currentIndexFor(m_location); }
    QVariantList navItems() const;

    // Goes to the destination, in place of the current location.
    Q_INVOKABLE void navigate(int index);

signals:
    void locationChanged();

private:
    QString m_location;
};

} // namespace velmora
