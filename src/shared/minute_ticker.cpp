/*
 * Re-arms a one-shot timer for each minute boundary, so ticks follow the clock instead of
 * drifting.
 */
#include "minute_ticker.h"

namespace velmora {

MinuteTicker::MinuteTicker(QObject* parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); })
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        arm();
        emit ticked();
    });
}

void MinuteTicker::start()
{
    arm();
}

void MinuteTicker::arm()
{
    const QTime time = m_clock().time();
    // At 12:00:59.900 this gives 100, so the timer runs 150 ms.
    const int toNextMinute = 60000 - (time.second() * 1000 + time.msec());
    m_timer.start(toNextMinute + 50); // just past the boundary, never just before
}

} // namespace velmora
