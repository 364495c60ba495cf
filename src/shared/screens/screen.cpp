/*
 * Holds the services a page works with and passes changes of services or covering on to the
 * subclass through virtual hooks.
 */
#include "screen.h"

namespace velmora {

Screen::Screen(QObject* parent) : QObject(parent), m_services(Services::instances()) {}

void Screen::setServices(Services services)
{
    // Old connections go first, so signals of the replaced services no longer arrive through them.
    for (const QMetaObject::Connection& connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
    m_services = std::move(services);
    watchServices();
}

void Screen::setCovered(bool covered)
{
    // A repeated value stops here, so rest() and resume() run only on a real change.
    if (covered == m_covered)
        return;
    m_covered = covered;
    emit coveredChanged();
    if (covered)
        rest();
    else
        resume();
}

} // namespace velmora
