#pragma once

#include "shared/services.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// What every page's screen is. The router makes it with its services and its
// route's arguments and hands it to the page's view; the page stack tells it
// when another page covers it, and it rests until it is on top again.
class Screen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the router")
    // A page is over this one: its pictures, streams and busy timers rest.
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)

public:
    explicit Screen(QObject* parent = nullptr);

    const Services& services() const { return m_services; }
    // Tests put their own in place before the screen opens.
    void setServices(Services services);

    bool covered() const { return m_covered; }
    void setCovered(bool covered);

signals:
    void coveredChanged();

protected:
    // Covered: stop whatever plays or polls. Uncovered: bring it back.
    virtual void rest() {}
    virtual void resume() {}
    // The services were replaced: follow the new ones' signals. Connections
    // made through `watch` are dropped before this is called again.
    virtual void watchServices() {}
    void watch(QMetaObject::Connection connection) { m_watches.append(connection); }

    Services m_services;

private:
    QList<QMetaObject::Connection> m_watches;
    bool m_covered = false;
};

} // namespace velmora
