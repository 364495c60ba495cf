#include "shared/services/key_hold.h"
#include "shared/services/key_stream.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

using Event = KeyStream::Event;

// A hold of OK as the X server sends it with its default repeat: the press,
// then after 660 ms a release and a press every 40 ms (25 Hz), both stamped
// alike, then the real release. Each event reaches the program (is there to
// be read) at its stamp, or a repeat's press `split` ms later when the pair
// was torn apart on the way; the program reads it when it next runs
// (`runs`: a loaded program runs late). Qt flags a pair as a repeat when the
// press is there as the release is read.
struct Sent
{
    Event event;
    qint64 handledAt; // local time the program reads it
};

using Runs = std::function<qint64(qint64)>; // the first time at or after t it runs

QList<Sent> xHold(qint64 ms, const std::function<qint64(int)>& split, const Runs& runs)
{
    QList<Sent> sent{{{Qt::Key_Return, true, false, 0}, runs(0)}};
    int pair = 0;
    for (qint64 at = 660; at < ms; at += 40, ++pair) {
        const qint64 releaseRead = std::max(runs(at), sent.last().handledAt);
        const qint64 pressThere = at + split(pair);
        const bool flagged = pressThere <= releaseRead;
        sent.append({{Qt::Key_Return, false, flagged, at}, releaseRead});
        sent.append({{Qt::Key_Return, true, flagged, at}, std::max(runs(pressThere), releaseRead)});
    }
    sent.append({{Qt::Key_Return, false, false, ms}, std::max(runs(ms), sent.last().handledAt)});
    return sent;
}

// What the screens see of `sent`. The stream's waits run when the program
// runs, before the events read at that time (the worse order).
QList<Event> seen(const QList<Sent>& sent, const Runs& runs)
{
    KeyStream stream;
    QList<Event> out;
    for (const Sent& s : sent) {
        while (const auto due = stream.nextDueMs()) {
            const qint64 ranAt = runs(*due);
            if (ranAt > s.handledAt)
                break;
            out += stream.due(ranAt);
        }
        out += stream.feed(s.event, s.handledAt);
    }
    while (const auto due = stream.nextDueMs())
        out += stream.due(runs(*due));
    return out;
}

// The hold as a screen must see it: one press, then only repeats and the
// release at its end; with `oneRelease`, no release before it either.
void expectOneHold(const QList<Event>& events, qint64 releasedAt, bool oneRelease)
{
    ASSERT_GE(events.size(), 2);
    EXPECT_TRUE(events.first().press && !events.first().autoRepeat);
    for (qsizetype i = 1; i + 1 < events.size(); ++i) {
        const Event& e = events[i];
        if (e.press || oneRelease) {
            EXPECT_TRUE(e.autoRepeat) << "event " << i << " at " << e.stamp;
        }
    }
    EXPECT_FALSE(events.last().press);
    EXPECT_FALSE(events.last().autoRepeat);
    EXPECT_EQ(events.last().stamp, releasedAt);
}

} // namespace

// X11's stray pairs, with the program keeping up and with it lagging behind
// by load (events handled late and in bursts): every hold stays one hold.
TEST(KeyStream, AHoldIsOneHoldWhateverX11AndTheLoadDo)
{
    const auto never = [](int) { return qint64(0); };
    const auto everyThird = [](int pair) { return pair % 3 == 2 ? qint64(30) : 0; };
    const auto always = [](int) { return qint64(30); };
    const Runs onTime = [](qint64 t) { return t; };
    // Stalls 90 ms in every 100, the window test's load.
    const Runs loaded = [](qint64 t) { return t % 100 < 10 ? t : (t / 100 + 1) * 100; };
    // Stalls of 300 ms.
    const Runs stalling = [](qint64 t) { return t % 300 == 0 ? t : (t / 300 + 1) * 300; };
    struct Case
    {
        const char* what;
        std::function<qint64(int)> split;
        Runs runs;
        bool oneRelease;
    };
    const Case cases[] = {
        {"Qt sees every pair", never, onTime, true},
        {"a third of the pairs torn", everyThird, onTime, true},
        {"every pair torn", always, onTime, true},
        {"every pair torn, the program loaded", always, loaded, true},
        {"every pair torn, the program stalling", always, stalling, true},
        // The worst: presses that reach the program only after the release's
        // wait ran out. The screens then see the hold end early, but never a
        // new press in it.
        {"presses 150 ms behind their release", [](int pair) { return pair % 5 == 2 ? 150 : 0; },
         onTime, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectOneHold(seen(xHold(1500, c.split, c.runs), c.runs), 1500, c.oneRelease);
    }
}

TEST(KeyStream, QuickPressesPassAtOnceAndStaySeparate)
{
    KeyStream stream;
    const Event press{Qt::Key_Return, true, false, 1000};
    const Event release{Qt::Key_Return, false, false, 1080};
    EXPECT_EQ(stream.feed(press, 0), QList<Event>{press});
    EXPECT_EQ(stream.feed(release, 80), QList<Event>{release}) << "no wait for a tap";
    EXPECT_FALSE(stream.nextDueMs());

    const Event again{Qt::Key_Return, true, false, 1400};
    EXPECT_EQ(stream.feed(again, 400), QList<Event>{again}) << "a second tap is a press";

    // A key whose release went to another program: its next press is new.
    const Event down{Qt::Key_Down, true, false, 2000};
    const Event later{Qt::Key_Down, true, false, 5000};
    EXPECT_EQ(stream.feed(down, 1000), QList<Event>{down});
    EXPECT_EQ(stream.feed(later, 4000), QList<Event>{later});
}

TEST(KeyStream, AReleaseHandledLateGoesBeforeTheNextPress)
{
    KeyStream stream;
    stream.feed({Qt::Key_Left, true, false, 0}, 0);
    for (qint64 at = 660; at < 900; at += 40) {
        stream.feed({Qt::Key_Left, false, true, at}, at);
        stream.feed({Qt::Key_Left, true, true, at}, at);
    }
    EXPECT_TRUE(stream.feed({Qt::Key_Left, false, false, 900}, 900).isEmpty()) << "held back";
    ASSERT_EQ(stream.nextDueMs(), 1000);
    // The program was busy: the wait did not run before the next real press.
    const Event next{Qt::Key_Left, true, false, 1400};
    const QList<Event> out = stream.feed(next, 1500);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], (Event{Qt::Key_Left, false, false, 900}));
    EXPECT_EQ(out[1], next);
    EXPECT_FALSE(stream.nextDueMs());

    // A release read late (the program lagged 150 ms behind the X server)
    // is real: the press of a repeat would have come with it.
    stream.feed({Qt::Key_Left, true, true, 1440}, 1540);
    const Event late{Qt::Key_Left, false, false, 1900};
    EXPECT_EQ(stream.feed(late, 2050), QList<Event>{late});
}

// OK held: a short press on release, or a long press once, timed by the clock.
TEST(KeyHold, ShortOrLongOncePerHold)
{
    qint64 now = 0;
    KeyHold hold;
    hold.setClock([&] { return now; });
    QSignalSpy shortPresses(&hold, &KeyHold::shortPress);
    QSignalSpy longPresses(&hold, &KeyHold::longPress);

    hold.down(false);
    now = 300;
    hold.up(false);
    EXPECT_EQ(shortPresses.size(), 1);
    EXPECT_EQ(longPresses.size(), 0);

    hold.down(false);
    for (now = 660; now < 2000; now += 40) {
        hold.down(true);
        hold.check();
    }
    EXPECT_EQ(longPresses.size(), 1) << "once, from the first key-down";
    hold.up(false);
    EXPECT_EQ(shortPresses.size(), 1) << "the end of a long hold runs nothing";
    EXPECT_FALSE(hold.held());

    // The timer ran late (a busy program): the release still finds the hold long.
    now = 5000;
    hold.down(false);
    now = 6300;
    hold.up(false);
    EXPECT_EQ(longPresses.size(), 2);
    EXPECT_EQ(shortPresses.size(), 1);

    // A stall: the release (stamped at 950 ms) is read only at 1400 ms, and
    // the timer comes first. The hold had shown repeats, then none: the timer
    // lets what is unread be read, and the release's stamp says short.
    now = 10'000;
    hold.down(false, 0);
    for (qint64 at = 660; at < 950; at += 40) {
        now = 10'000 + at;
        hold.down(true, at);
    }
    now = 10'000 + 1400;
    hold.check();
    EXPECT_EQ(longPresses.size(), 2) << "not yet: events may be waiting";
    now = 10'000 + 1400;
    hold.up(false, 950);
    EXPECT_EQ(shortPresses.size(), 2);
    EXPECT_EQ(longPresses.size(), 2);
    // The same with repeats that stopped for good (another key was pressed):
    // the long press comes after all.
    now = 20'000;
    hold.down(false, 0);
    now = 20'700;
    hold.down(true, 700);
    now = 21'300;
    hold.check();
    EXPECT_EQ(longPresses.size(), 2) << "what waits is read first";
    now = 21'320;
    hold.check();
    EXPECT_EQ(longPresses.size(), 3);
    hold.up(false, 2000);
    EXPECT_EQ(longPresses.size(), 3);

    // Repeats of a hold that began elsewhere (a page opened by it) start nothing.
    hold.down(true);
    hold.up(false);
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(shortPresses.size() + longPresses.size(), 5);

    hold.down(false);
    hold.cancel();
    hold.up(false);
    EXPECT_EQ(shortPresses.size() + longPresses.size(), 5) << "a cancelled hold runs nothing";
}
