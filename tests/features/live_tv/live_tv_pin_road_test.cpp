/*
 * Sends key events to a real app window to take a locked channel through a refused and then an
 * accepted PIN. The lock is set directly in the shared LocalStore, and the PIN is read back from
 * there. The prompt's properties and the screen's full-screen state show the outcome of each try.
 */
#include "core/services/local_store.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

// A locked channel by the remote alone: OK asks for the PIN; a wrong one is
// told and cleared (a remote cannot delete), and the right one, typed
// straight after, opens the channel full screen.
TEST(LiveTvPinRoad, AWrongThenARightPinByTheRemote)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    LiveTvScreen* screen = test::liveTvWithRows(window, 2);
    ASSERT_NE(screen, nullptr);
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(window, key);
        test::settle(150);
    };
    if (screen->sidebarOpen())
        press(Qt::Key_Right);
    press(Qt::Key_Down);
    const Channel locked = *screen->focusedChannel();
    LocalStore::instance()->toggleCatLock(LockKind::Channel, locked.id);
    const QString pin = LocalStore::instance()->parentalPin().value_or("<unreadable>");

    press(Qt::Key_Return);
    QObject* prompt = test::findNamed(window, "pinPrompt");
    ASSERT_NE(prompt, nullptr);
    // Typing waits until the prompt has opened, since finding the object does not mean it is open
    // yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->property("opened").toBool(); }, 3000));
    test::settle(200);
    QObject* field = test::findNamed(prompt, "pinField");
    ASSERT_NE(field, nullptr);
    // Picks four digits that differ from the stored PIN: 2222 if it is 1111, otherwise 1111.
    test::typeText(window, pin == "1111" ? "2222" : "1111");
    QTest::qWait(150);
    press(Qt::Key_Return);
    EXPECT_EQ(prompt->property("errorText"), "Incorrect PIN");
    EXPECT_EQ(field->property("text"), "") << "the wrong digits are gone";
    EXPECT_FALSE(screen->fullscreen());
    test::saveShot(window, "live-tv-wrong-pin.png");

    // No key clears the field first, so digits left from the wrong try would spoil this entry.
    test::typeText(window, pin);
    QTest::qWait(150);
    press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->fullscreen(); }, 5000));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
