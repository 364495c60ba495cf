#include "core/services/local_store.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QProcess>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::shown;

namespace {

void xdotool(const char* action, const char* key)
{
    ASSERT_EQ(QProcess::execute("xdotool", {action, key}), 0) << "xdotool " << action;
}

// OK held down through the X server, with its own repeat (after 660 ms, 25
// a second), for two seconds.
void holdOk()
{
    xdotool("keydown", "Return");
    QTest::qWait(2000);
    xdotool("keyup", "Return");
    QTest::qWait(600);
}

} // namespace

// A held OK on a guide row, as the X server delivers it: the channel menu
// rises once, for the focused channel, and the rest of the hold (each repeat
// a release and a press) chooses nothing. Then again with the program
// stalling 90 ms in every 100, as on a loaded machine.
TEST(LiveTvHoldRoad, HeldOkOpensTheChannelMenuAndChoosesNothing)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    LiveTvScreen* screen = test::liveTvWithRows(window, 0);
    ASSERT_NE(screen, nullptr);
    QTest::keyClick(window, Qt::Key_Right);
    test::settle(300);
    ASSERT_FALSE(screen->sidebarOpen());
    const QString channel = screen->focusedChannel()->id;
    const QString name = screen->focusedChannel()->name;

    QTimer busy;
    busy.callOnTimeout([] { QThread::msleep(90); });
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "idle");
        if (loaded)
            busy.start(100);
        holdOk();
        busy.stop();
        test::settle(400);
        EXPECT_TRUE(shown(window, "channelMenu"));
        auto* title = test::findNamed(window, "channelMenuTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), name);
        EXPECT_FALSE(LocalStore::instance()->isFavorite(channel)) << "the hold chose an entry";
        EXPECT_FALSE(screen->fullscreen());
        test::saveShot(window, loaded ? "live-tv-held-ok-loaded.png" : "live-tv-held-ok.png");

        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(window, "channelMenu"); }, 3000));
        test::settle(300);
    }

    // A fresh press on the open menu still chooses.
    holdOk();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "channelMenu"); }, 3000));
    xdotool("key", "Return");
    EXPECT_TRUE(QTest::qWaitFor([&] { return LocalStore::instance()->isFavorite(channel); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(window, "channelMenu"); }, 3000));

    // An entry chosen while the sheet still rises closes it all the same.
    screen->openChannelMenuAt(screen->focusedIndex());
    screen->chooseMenuEntry(QStringLiteral("favorite"));
    EXPECT_FALSE(LocalStore::instance()->isFavorite(channel));
    test::settle(600);
    EXPECT_FALSE(shown(window, "channelMenu")) << "a menu of no channel stayed open";
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
