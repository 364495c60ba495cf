#include "core/router/app_router.h"
#include "core/services/local_store.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::saveShot;
using test::shown;

// Reminders by the remote alone. The offer answers the viewer's OK, so it
// takes the keys: OK stores the reminder, any other key lets it go. A due
// reminder comes by itself: it takes no key the viewer is using, and names
// the remote's Play key, which opens the channel.
TEST(LiveTvReminderRoad, OfferedTakenAndWatchedByTheRemote)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    LiveTvScreen* screen = test::liveTvWithRows(window, 2);
    ASSERT_NE(screen, nullptr);
    const auto press = [&](Qt::Key key) {
        QTest::sendKeyEvent(QTest::Click, window, key, QString(), Qt::NoModifier);
        test::settle(200);
    };
    if (screen->sidebarOpen())
        press(Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->focusedProgramme().has_value(); }, 10000));
    const int row = screen->focusedIndex();
    const int onNow = screen->programmeIndex();
    press(Qt::Key_Right);
    ASSERT_EQ(screen->programmeIndex(), onNow + 1);
    const qsizetype before = LocalStore::instance()->reminders().size();

    // An offer let go by another key stores nothing, and the guide keeps still.
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "noticeAction"); }, 3000));
    EXPECT_TRUE(test::focusWithin(window, "noticeAction"))
        << test::focusedName(window).toStdString();
    press(Qt::Key_Down);
    EXPECT_EQ(screen->focusedIndex(), row) << "the key let the offer go, nothing else";
    EXPECT_EQ(LocalStore::instance()->reminders().size(), before);

    // OK on the offer stores it; the keys are the guide's again.
    QTest::qWait(400); // the last message fades
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::focusWithin(window, "noticeAction"); }, 3000));
    saveShot(window, "live-tv-reminder-offer.png");
    press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return LocalStore::instance()->reminders().size() == before + 1; }, 3000));
    press(Qt::Key_Down);
    EXPECT_EQ(screen->focusedIndex(), row + 1);

    // Due: the arrows go on moving the guide, Play opens the channel.
    const Channel first = screen->channels().first();
    LocalStore::instance()->addReminder(first.id, first.name, "Evening News",
                                        QDateTime::currentMSecsSinceEpoch());
    screen->checkReminders();
    // After what is still queued (the stored reminder is told).
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "noticeKey"); }, 10000));
    test::settle(200);
    saveShot(window, "live-tv-reminder-due.png");
    press(Qt::Key_Up);
    EXPECT_EQ(screen->focusedIndex(), row) << "the message takes no arrow";
    EXPECT_TRUE(shown(window, "noticeKey"));
    press(Qt::Key_MediaPlay);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player"); }, 5000));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
