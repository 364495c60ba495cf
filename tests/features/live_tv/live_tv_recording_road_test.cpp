#include "core/router/app_router.h"
#include "core/services/recording_service.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "features/player/screens/player_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::saveShot;
using test::shown;

namespace {

QString textOf(QQuickWindow* window, const char* name)
{
    QObject* item = test::findNamed(window, QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString();
}

// A popup (a dialog, a menu) is no item: it tells whether it is open.
bool opened(QQuickWindow* window, const char* name)
{
    QObject* popup = test::findNamed(window, QString::fromLatin1(name));
    return popup && popup->property("opened").toBool();
}

} // namespace

// By the remote alone: R records the channel in the guide and its menu stops
// it; full screen's Record control (Right, then OK) records again and R
// stops it; the Library plays what was recorded, and deleting it can be
// undone. Quitting while something records asks first.
TEST(LiveTvRecordingRoad, RecordedStoppedAndWatchedByTheRemote)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QTemporaryDir videos;
    RecordingService* recordings = RecordingService::instance();
    recordings->setFolder(videos.path());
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
    const Channel channel = *screen->focusedChannel();

    // R in the guide: the red dot and its clock over the picture.
    press(Qt::Key_R);
    ASSERT_TRUE(recordings->activeOn(channel.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "recordingBadge"); }, 3000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return textOf(window, "recordingClock") == "REC 0:03"; }, 6000))
        << textOf(window, "recordingClock").toStdString();
    saveShot(window, "recording-guide.png");

    // The channel menu's entry says what it does now, and stops it.
    press(Qt::Key_Menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "channelMenu"); }, 3000));
    EXPECT_EQ(test::findNamed(window, "channelMenuEntry_record")->property("label"),
              "Stop recording");
    for (int i = 0; i < 4; ++i) // its last entry
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recordings->anyActive(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(window, "recordingBadge"); }, 3000));
    ASSERT_EQ(recordings->recordings().size(), 1);

    // Full screen: Right reaches Record, OK records; R stops.
    QTest::qWait(600);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->fullscreen(); }, 5000));
    press(Qt::Key_Right);
    ASSERT_TRUE(screen->recordFocused());
    EXPECT_EQ(textOf(window, "fullscreenRecord"), "Record");
    press(Qt::Key_Return);
    ASSERT_TRUE(recordings->activeOn(channel.id));
    EXPECT_TRUE(screen->fullscreen()) << "OK on the control does not leave full screen";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return textOf(window, "fullscreenRecord") == "Stop recording"; }, 2000));
    QTest::qWait(3000);
    saveShot(window, "recording-fullscreen.png");

    // Closing the window now asks; "Keep recording" keeps it all.
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened(window, "quitDialog"); }, 3000));
    EXPECT_TRUE(test::focusWithin(window, "keepRecording"));
    saveShot(window, "recording-quit.png");
    press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened(window, "quitDialog"); }, 3000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(recordings->anyActive());

    press(Qt::Key_R);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recordings->anyActive(); }, 5000));
    press(Qt::Key_Left);
    EXPECT_FALSE(screen->recordFocused());
    press(Qt::Key_Escape);
    EXPECT_FALSE(screen->fullscreen());

    // The Library: the newest recording first; OK plays it from its start.
    AppRouter::instance()->go("/library");
    ASSERT_TRUE(test::at("/library"));
    ASSERT_EQ(recordings->recordings().size(), 2);
    const Recording newest = recordings->recordings().front();
    ASSERT_TRUE(test::focusReaches(window, "newCollectionButton", 3000))
        << test::focusedName(window).toStdString();
    press(Qt::Key_Down);
    ASSERT_TRUE(test::focusReaches(window, "tile0", 3000))
        << test::focusedName(window).toStdString();
    saveShot(window, "recording-library.png");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 5000));
    PlayerScreen* player = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            player = qobject_cast<PlayerScreen*>(test::findNamed(window, "playerScreen"));
            return player != nullptr;
        },
        5000));
    EXPECT_TRUE(player->isRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 1; }, 10000));
    EXPECT_GT(player->duration(), 3.0);
    EXPECT_NEAR(player->duration(), newest.seconds, 1.5);
    saveShot(window, "recording-playing.png");
    press(Qt::Key_Escape);
    ASSERT_TRUE(test::at("/library"));

    // A held OK offers to delete it; Undo brings it back.
    ASSERT_TRUE(test::focusReaches(window, "tile0", 3000))
        << test::focusedName(window).toStdString();
    test::holdKey(window, Qt::Key_Return);
    test::releaseKey(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened(window, "removeMenu"); }, 3000));
    EXPECT_EQ(textOf(window, "removeButton"), "Delete recording");
    press(Qt::Key_Return);
    EXPECT_EQ(recordings->recordings().size(), 1);
    // (After the messages of the recordings above, which come first.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::focusWithin(window, "noticeAction"); }, 20000));
    EXPECT_TRUE(QFileInfo::exists(newest.file)) << "kept while Undo is offered";
    press(Qt::Key_Return);
    EXPECT_EQ(recordings->recordings().size(), 2) << "undone";
    EXPECT_TRUE(QFileInfo::exists(newest.file));

    // Deleted for good once the offer has gone.
    press(Qt::Key_Down);
    ASSERT_TRUE(test::focusReaches(window, "tile0", 3000))
        << test::focusedName(window).toStdString();
    test::holdKey(window, Qt::Key_Return);
    test::releaseKey(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened(window, "removeMenu"); }, 3000));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::focusWithin(window, "noticeAction"); }, 5000))
        << test::focusedName(window).toStdString() << " " << recordings->recordings().size();
    press(Qt::Key_Escape);
    EXPECT_FALSE(QFileInfo::exists(newest.file));
    EXPECT_EQ(recordings->recordings().size(), 1);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
