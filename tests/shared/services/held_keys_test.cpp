#include "shared/services/held_keys.h"
#include "support/qml_test_support.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

void sendKey(QObject* to, QEvent::Type type, bool autoRepeat, int key = Qt::Key_Down)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(to, &event);
}

// A held key repeats: the first press, then release and press pairs marked
// as repeats, then the real release. A repeat that stops without its release
// (the window lost the keys) ends the hold by itself.
TEST(HeldKeysWindow, FollowsTheWindowsRepeatingKeys)
{
    QWindow window;
    QObject item; // key events sent on to the window's items are not counted twice
    HeldKeys& held = *HeldKeys::instance();
    sendKey(&window, QEvent::KeyRelease, false); // whatever an earlier test left
    QSignalSpy changes(&held, &HeldKeys::repeatingChanged);

    sendKey(&window, QEvent::KeyPress, false);
    EXPECT_FALSE(held.repeating()) << "a single press is not a hold";
    sendKey(&window, QEvent::KeyRelease, true);
    sendKey(&window, QEvent::KeyPress, true);
    EXPECT_TRUE(held.repeating());
    sendKey(&window, QEvent::KeyRelease, false);
    EXPECT_FALSE(held.repeating());
    EXPECT_EQ(changes.count(), 2);

    sendKey(&item, QEvent::KeyPress, true);
    EXPECT_FALSE(held.repeating());

    sendKey(&window, QEvent::KeyPress, true);
    ASSERT_TRUE(held.repeating());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !held.repeating(); }, 2000));
}

// A held arrow moves once per frame drawn: a repeat that comes before the
// last move is on the screen is dropped, unless nothing has been drawn for a
// while. Other keys, and presses that are not repeats, always arrive.
TEST(HeldKeysWindow, LetsAHeldArrowMoveOncePerFrame)
{
    HeldKeys::instance(); // as the program makes it when it starts
    QQmlEngine engine;
    auto root = test::createQml(engine, R"(
        import QtQuick
        Window {
            id: root
            width: 200; height: 100; visible: true
            property int moves: 0
            property int letters: 0
            Item {
                objectName: "keys"
                anchors.fill: parent
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Down) ++root.moves
                    else if (event.key === Qt.Key_A) ++root.letters
                }
            }
        })");
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    qobject_cast<QQuickItem*>(test::findNamed(window, "keys"))->forceActiveFocus();
    test::settle(HeldKeys::kFrameWaitMs + 100); // the first frames drawn, and any earlier hold over
    const auto moves = [&] { return root->property("moves").toInt(); };

    sendKey(window, QEvent::KeyPress, false);
    sendKey(window, QEvent::KeyPress, true);
    EXPECT_EQ(moves(), 2);
    sendKey(window, QEvent::KeyRelease, true);
    sendKey(window, QEvent::KeyPress, true);
    EXPECT_EQ(moves(), 2) << "a second move before a frame was drawn";
    sendKey(window, QEvent::KeyPress, true, Qt::Key_A);
    EXPECT_EQ(root->property("letters").toInt(), 1);

    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(frames.wait(2000));
    sendKey(window, QEvent::KeyPress, true);
    EXPECT_EQ(moves(), 3);

    test::settle(HeldKeys::kFrameWaitMs + 50); // nothing drawn, the view held at its end
    sendKey(window, QEvent::KeyPress, true);
    EXPECT_EQ(moves(), 4);
    sendKey(window, QEvent::KeyRelease, false);
    QTest::qWait(250); // the release of a hold waits out the stray gap
    sendKey(window, QEvent::KeyPress, false);
    EXPECT_EQ(moves(), 5);
    sendKey(window, QEvent::KeyRelease, false);
}

} // namespace
