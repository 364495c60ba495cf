#include "key_hold.h"

#include "held_keys.h"

#include <QVariant>

namespace velmora {

KeyHold::KeyHold(QObject* parent) : QObject(parent)
{
    m_started.start();
    m_clock = [this] { return m_started.elapsed(); };
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &KeyHold::check);
}

void KeyHold::setLongPressMs(int ms)
{
    if (ms == m_longPressMs)
        return;
    m_longPressMs = ms;
    emit longPressMsChanged();
}

void KeyHold::down(bool autoRepeat, std::optional<qint64> stamp)
{
    // A repeat goes on with the hold, or is the rest of one that ended (or
    // began on another page): never a new press.
    if (autoRepeat) {
        if (m_held) {
            m_sawRepeat = true;
            m_lastSeen = m_clock();
        }
        return;
    }
    m_held = true;
    m_done = false;
    m_downStamp = stamp;
    m_sawRepeat = false;
    m_waitedAfter.reset();
    m_lastSeen = m_clock();
    m_longAt = m_lastSeen + m_longPressMs;
    m_timer.start(m_longPressMs);
    emit heldChanged();
}

void KeyHold::up(bool autoRepeat, std::optional<qint64> stamp)
{
    if (autoRepeat || !m_held)
        return;
    m_timer.stop();
    if (m_done) {
        decide(false);
        return;
    }
    const bool isLong =
        stamp && m_downStamp ? *stamp - *m_downStamp >= m_longPressMs : m_clock() >= m_longAt;
    decide(isLong);
}

void KeyHold::decide(bool isLong)
{
    const bool done = m_done;
    m_held = false;
    m_done = false;
    emit heldChanged();
    if (done)
        return;
    if (isLong)
        emit longPress();
    else
        emit shortPress();
}

void KeyHold::check()
{
    if (!m_held || m_done)
        return;
    const qint64 now = m_clock();
    if (now < m_longAt) {
        m_timer.start(int(m_longAt - now));
        return;
    }
    // Repeats seen, then none for a while: the release (or more repeats) may
    // be waiting to be read. The event loop reads them before this decides;
    // repeats that stopped for good (another key pressed) end in a long press.
    if (m_sawRepeat && now - m_lastSeen > kRepeatLateMs && m_waitedAfter != m_lastSeen) {
        m_waitedAfter = m_lastSeen;
        m_timer.start(20);
        return;
    }
    m_done = true;
    emit longPress();
}

void KeyHold::cancel()
{
    m_timer.stop();
    if (!std::exchange(m_held, false))
        return;
    m_done = false;
    emit heldChanged();
}

bool KeyHold::isRepeat(QObject* keyEvent)
{
    return keyEvent && keyEvent->property("isAutoRepeat").toBool();
}

void KeyHold::press(QObject* keyEvent)
{
    if (!keyEvent)
        return;
    keyEvent->setProperty("accepted", true);
    down(isRepeat(keyEvent), HeldKeys::stampOf(keyEvent->property("key").toInt(), true));
}

void KeyHold::release(QObject* keyEvent)
{
    if (!keyEvent)
        return;
    keyEvent->setProperty("accepted", true);
    up(isRepeat(keyEvent), HeldKeys::stampOf(keyEvent->property("key").toInt(), false));
}

} // namespace velmora
