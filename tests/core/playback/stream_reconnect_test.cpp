#include "core/playback/stream_reconnect.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

StreamReconnect::Schedule schedule(std::chrono::milliseconds giveUpAfter = 1min)
{
    StreamReconnect::Schedule quick;
    quick.pauses = {10ms, 20ms, 40ms};
    quick.giveUpAfter = giveUpAfter;
    quick.openTimeout = 1min;
    return quick;
}

} // namespace

TEST(StreamReconnect, OnlyAStreamThatPlayedIsBroughtBack)
{
    StreamReconnect reconnect;
    reconnect.setSchedule(schedule());
    EXPECT_FALSE(reconnect.dropped(false)) << "never played: the caller's error";
    reconnect.playing();
    EXPECT_FALSE(reconnect.dropped(true)) << "refused by the provider";
    EXPECT_FALSE(reconnect.active());

    reconnect.playing();
    QSignalSpy reopen(&reconnect, &StreamReconnect::reopen);
    ASSERT_TRUE(reconnect.dropped(false));
    EXPECT_TRUE(reconnect.dropped(false)) << "the same drop told twice";
    EXPECT_EQ(reconnect.attempt(), 1);
    EXPECT_EQ(reconnect.text(), "Reconnecting…");
    reconnect.playing(); // the old stream's last report, before the reopen
    EXPECT_TRUE(reconnect.active());
    ASSERT_TRUE(reopen.wait(1000));

    // The reopen fails too: the count goes on, and the pause grows.
    ASSERT_TRUE(reconnect.dropped(false));
    EXPECT_EQ(reconnect.text(), "Reconnecting… (attempt 2)");
    ASSERT_TRUE(reopen.wait(1000));
    reconnect.playing();
    EXPECT_FALSE(reconnect.active());
    EXPECT_EQ(reconnect.text(), "");
}

TEST(StreamReconnect, GivesUpWhenGoneTooLongOrWhenAReopenStaysSilent)
{
    StreamReconnect reconnect;
    reconnect.setSchedule(schedule(0ms));
    reconnect.playing();
    QSignalSpy reopen(&reconnect, &StreamReconnect::reopen);
    ASSERT_TRUE(reconnect.dropped(false));
    ASSERT_TRUE(reopen.wait(1000));
    EXPECT_FALSE(reconnect.dropped(false)) << "the time is up";
    EXPECT_FALSE(reconnect.active());

    StreamReconnect silent;
    StreamReconnect::Schedule quick = schedule();
    quick.openTimeout = 50ms;
    quick.giveUpAfter = 0ms;
    silent.setSchedule(quick);
    silent.playing();
    QSignalSpy gaveUp(&silent, &StreamReconnect::gaveUp);
    ASSERT_TRUE(silent.dropped(false));
    EXPECT_TRUE(gaveUp.wait(2000)) << "a reopen that shows nothing counts as failed";
    EXPECT_FALSE(silent.active());
}

// A stream that plays for moments and drops again (as one cut every 2 s
// does) is still gone: the attempts and the pauses go on growing and the
// give-up clock keeps running from the first drop. Only play that lasts
// `recoveredAfter` counts as recovered.
TEST(StreamReconnect, BriefRecoveriesDoNotStartTheCountAgain)
{
    StreamReconnect reconnect;
    StreamReconnect::Schedule quick = schedule(600ms);
    quick.recoveredAfter = 300ms;
    reconnect.setSchedule(quick);
    reconnect.playing();
    QSignalSpy reopen(&reconnect, &StreamReconnect::reopen);
    QElapsedTimer sinceFirstDrop;
    sinceFirstDrop.start();
    int drops = 0;
    for (int attempt = 1; reconnect.dropped(false); ++attempt) {
        ++drops;
        EXPECT_EQ(reconnect.attempt(), attempt) << "the count goes on across brief play";
        ASSERT_TRUE(reopen.wait(1000));
        reconnect.playing(); // pictures again, for a moment
        EXPECT_FALSE(reconnect.active()) << "the picture is back: no reconnecting text";
        EXPECT_EQ(reconnect.text(), "");
        QTest::qWait(50);
        ASSERT_LT(drops, 50) << "never gave up";
    }
    EXPECT_GE(sinceFirstDrop.elapsed(), 600)
        << "given up once the time since the first drop ran out";
    EXPECT_GE(drops, 3);

    // Play that lasts counts: the next drop is a first drop again.
    StreamReconnect lasting;
    lasting.setSchedule(quick);
    lasting.playing();
    QSignalSpy reopened(&lasting, &StreamReconnect::reopen);
    ASSERT_TRUE(lasting.dropped(false));
    ASSERT_TRUE(reopened.wait(1000));
    lasting.playing();
    QTest::qWait(400);
    EXPECT_EQ(lasting.attempt(), 0);
    ASSERT_TRUE(lasting.dropped(false));
    EXPECT_EQ(lasting.attempt(), 1);
}
