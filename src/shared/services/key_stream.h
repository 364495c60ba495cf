#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>
#include <optional>

namespace velmora {

// The key events X11 delivers, made into what the viewer did with the keys.
//
// X11 repeats a held key (by default after 660 ms, 25 times a second) as a
// release and a press. Qt flags such a pair as a repeat only when the press
// is already there as the release is read; when it is not (often on a loaded
// machine) the pair comes as a real release and a real press in the middle of
// a hold, and a screen would see the hold end and a new press begin: a held
// OK would act twice, or a held arrow run out of a list.
//
// The stream judges by the time the X server stamped on each event, not by
// when it is handled: under load, events wait and then come in a burst.
// - A press stamped within the stray gap of its key's last release, when
//   that release ended a hold long enough to repeat, is a repeat, and that
//   release, when still held back, is no release. (After a quick tap, a
//   quick second press is a press.)
// - A release is held back for the stray gap (in local time) once its key
//   has been down long enough to repeat; a quick press and release goes
//   through at once, and so does a release read late: X11 sends a repeat's
//   release and press together, so the press would have come with it.
// It knows nothing of windows or timers: `feed` and `due` are given the
// local time, so that tests can play any sequence of stamps and delays.
class KeyStream
{
public:
    struct Event
    {
        int key = 0;
        bool press = true;
        bool autoRepeat = false;
        qint64 stamp = 0; // ms, the X server's clock
        // An event that came with no time (made by a test) is stamped with
        // the local time it was handled: never late.
        bool stampedHere = false;
        bool operator==(const Event&) const = default;
    };

    static constexpr qint64 kStrayGapMs = 100;
    // Shorter than any key repeat delay in use: a release stamped this soon
    // after its press cannot be one of a repeat's pairs.
    static constexpr qint64 kRepeatsAfterMs = 200;
    // Longer than the slowest repeat: a key pressed again this long after
    // its last event, with no release between, lost its release (the keys
    // went to another program).
    static constexpr qint64 kQuietMs = 300;

    // What is to be delivered in place of `event`, handled at local time
    // `nowMs`: nothing (a release held back, or dropped), the event as it
    // came, the event as a repeat, or a late held-back release first.
    QList<Event> feed(const Event& event, qint64 nowMs);
    // Held-back releases whose gap has passed by `nowMs`: they are real.
    // A wait that runs out first gives the event loop one more turn: the
    // program may have been busy until now, and the press that cancels the
    // release be waiting to be read.
    QList<Event> due(qint64 nowMs);
    // When `due` next has something to give, in local time.
    std::optional<qint64> nextDueMs() const;

private:
    struct KeyState
    {
        bool down = false;
        qint64 downStamp = 0;
        qint64 lastStamp = 0;
        std::optional<qint64> lastReleaseStamp; // of a release that ended a hold
        std::optional<Event> heldRelease;
        qint64 releaseDueMs = 0;
        bool gaveATurn = false;
        bool stampedHere = false; // the clock its stamps are on
    };
    static constexpr qint64 kTurnMs = 20;
    QList<Event> feedPress(KeyState& state, const Event& event);
    QList<Event> feedRelease(KeyState& state, const Event& event, qint64 nowMs);

    QHash<int, KeyState> m_keys;
    // Local time less the stamp, at its smallest: an event handled with this
    // offset was handled at once; more is how late. A jump of more than
    // kOtherClockMs is another clock (the X server restarted, a test's own
    // events): the estimate starts again.
    static constexpr qint64 kOtherClockMs = 10'000;
    std::optional<qint64> m_fastestOffset;
    qint64 m_lateBy = 0; // of the event being fed
};

} // namespace velmora
