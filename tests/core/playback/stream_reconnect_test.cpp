#include "core/playback/stream_reconnect.h"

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
