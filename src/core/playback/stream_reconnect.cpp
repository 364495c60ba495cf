/*
 * Runs a stream's recovery on three single-shot timers: dropped() starts the pause, its end starts
 * the watchdog and emits reopen(), and playing() swaps the watchdog for the recovery timer. A
 * silent reopen goes through dropped() again, like a reported failure.
 */
#include "stream_reconnect.h"

namespace velmora {

StreamReconnect::StreamReconnect(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_watchdog.setSingleShot(true);
    m_recovered.setSingleShot(true);
    connect(&m_recovered, &QTimer::timeout, this, [this] {
        m_showing = false;
        m_attempt = 0;
        emit stateChanged();
    });
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_watchdog.start(m_schedule.openTimeout);
        emit reopen();
    });
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (!dropped(false))
            emit gaveUp();
    });
}

void StreamReconnect::reset()
{
    m_timer.stop();
    m_watchdog.stop();
    m_recovered.stop();
    m_played = false;
    m_showing = false;
    if (std::exchange(m_attempt, 0) != 0)
        emit stateChanged();
}

void StreamReconnect::playing()
{
    // Between the drop and the reopen the old stream's last reports still
    // come in; they prove nothing.
    if (m_timer.isActive())
        return;
    m_played = true;
    m_watchdog.stop();
    // Repeated reports must not restart the recovery timer, or it might never run out.
    if (m_attempt == 0 || m_showing)
        return;
    m_showing = true;
    m_recovered.start(m_schedule.recoveredAfter);
    emit stateChanged();
}

bool StreamReconnect::dropped(bool refused)
{
    if (m_timer.isActive())
        return true; // the same drop, told twice (an error and the end)
    m_watchdog.stop();
    m_recovered.stop();
    m_showing = false;
    if (!m_played || refused) {
        reset();
        return false;
    }
    // The clock starts at the first drop and is read only at later ones, so time running out
    // during a pause does not cancel the reopen.
    if (m_attempt == 0)
        m_gone.start();
    else if (m_gone.hasExpired(m_schedule.giveUpAfter.count())) {
        reset();
        return false;
    }
    // The last pause repeats: with six pauses, an m_attempt of 7 uses index 5, 30 s. An empty list
    // gives index -1, and value() falls back to 30 s.
    const qsizetype step = std::min<qsizetype>(m_attempt, m_schedule.pauses.size() - 1);
    ++m_attempt;
    m_timer.start(m_schedule.pauses.value(step, std::chrono::seconds(30)));
    emit stateChanged();
    return true;
}

QString StreamReconnect::text() const
{
    if (!active())
        return {};
    return m_attempt == 1 ? QStringLiteral("Reconnecting…")
                          : QStringLiteral("Reconnecting… (attempt %1)").arg(m_attempt);
}

} // namespace velmora
