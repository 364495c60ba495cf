#include "key_stream.h"

#include <limits>

namespace velmora {

namespace {

// How long after `earlier` the event stamped `later` came. Stamps from two
// clocks (synthetic events beside the X server's), or the X server's clock
// wrapping, put a later event before an earlier one: such events are taken
// as far apart.
qint64 apart(qint64 later, qint64 earlier)
{
    return later >= earlier ? later - earlier : std::numeric_limits<qint64>::max();
}

} // namespace

QList<KeyStream::Event> KeyStream::feed(const Event& event, qint64 nowMs)
{
    m_lateBy = 0;
    if (!event.stampedHere) {
        const qint64 offset = nowMs - event.stamp;
        if (!m_fastestOffset || offset < *m_fastestOffset ||
            offset - *m_fastestOffset > kOtherClockMs)
            m_fastestOffset = offset;
        m_lateBy = offset - *m_fastestOffset;
    }
    KeyState& state = m_keys[event.key];
    QList<Event> delivered;
    if (state.stampedHere != event.stampedHere) {
        // Stamps on another clock (a test's own events beside Qt's) say
        // nothing of the time between: the key starts afresh.
        if (state.heldRelease)
            delivered.append(*state.heldRelease);
        state = KeyState{};
        state.stampedHere = event.stampedHere;
    }
    if (event.press && state.down && !state.heldRelease &&
        apart(event.stamp, state.lastStamp) > kQuietMs)
        state.down = false;
    delivered += event.press ? feedPress(state, event) : feedRelease(state, event, nowMs);
    state.lastStamp = event.stamp;
    return delivered;
}

QList<KeyStream::Event> KeyStream::feedPress(KeyState& state, const Event& event)
{
    Event asRepeat = event;
    asRepeat.autoRepeat = true;
    const bool withinGap =
        state.lastReleaseStamp && apart(event.stamp, *state.lastReleaseStamp) < kStrayGapMs;
    QList<Event> delivered;
    if (state.heldRelease) {
        if (withinGap) {
            // A pair of the hold's repeat: the release was none.
            state.heldRelease.reset();
            state.down = true;
            return {asRepeat};
        }
        // The release was real, only handled late: it goes first.
        delivered.append(*std::exchange(state.heldRelease, std::nullopt));
        state.down = false;
    }
    if (event.autoRepeat || state.down || withinGap) {
        // Part of a hold, also one whose release was already let through
        // (the press came late): never a new press.
        state.down = true;
        delivered.append(asRepeat);
        return delivered;
    }
    state.down = true;
    state.downStamp = event.stamp;
    delivered.append(event);
    return delivered;
}

QList<KeyStream::Event> KeyStream::feedRelease(KeyState& state, const Event& event, qint64 nowMs)
{
    if (event.autoRepeat)
        return {event};                                   // Qt saw the pair whole
    const qint64 heldFor = event.stamp - state.downStamp; // negative: another clock
    const bool endsAHold = state.down && heldFor >= kRepeatsAfterMs;
    state.lastReleaseStamp = endsAHold ? std::optional(event.stamp) : std::nullopt;
    if (!endsAHold || m_lateBy >= kStrayGapMs) {
        state.down = false;
        return {event};
    }
    state.heldRelease = event;
    state.releaseDueMs = nowMs + kStrayGapMs;
    state.gaveATurn = false;
    return {};
}

QList<KeyStream::Event> KeyStream::due(qint64 nowMs)
{
    QList<Event> released;
    for (KeyState& state : m_keys) {
        if (!state.heldRelease || nowMs < state.releaseDueMs)
            continue;
        if (!state.gaveATurn) {
            state.gaveATurn = true;
            state.releaseDueMs = nowMs + kTurnMs;
            continue;
        }
        released.append(*std::exchange(state.heldRelease, std::nullopt));
        state.down = false;
    }
    return released;
}

std::optional<qint64> KeyStream::nextDueMs() const
{
    std::optional<qint64> next;
    for (const KeyState& state : m_keys)
        if (state.heldRelease && (!next || state.releaseDueMs < *next))
            next = state.releaseDueMs;
    return next;
}

} // namespace velmora
