#include "shared/services/held_keys.h"
#include "support/qml_test_support.h"

#include <QProcess>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// OK pressed for real through the X server, with its own auto-repeat (the
// default: after 660 ms, 25 a second), on a window whose frames come late:
// the program stalls 90 ms in every 100.
class KeyTimingWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeldKeys::instance(); // as the program makes it when it starts
        root = test::createQml(engine, R"(
            import QtQuick
            import Velmora
            Window {
                id: root
                width: 300; height: 200; visible: true
                property int shorts: 0
                property int longs: 0
                property int repeats: 0
                Item {
                    anchors.fill: parent
                    focus: true
                    Keys.onPressed: event => {
                        if (event.isAutoRepeat)
                            root.repeats++
                        if (RemoteKeys.ok(event.key))
                            hold.press(event)
                    }
                    Keys.onReleased: event => { if (RemoteKeys.ok(event.key)) hold.release(event) }
                    KeyHold {
                        id: hold
                        onShortPress: root.shorts++
                        onLongPress: root.longs++
                    }
                }
            })");
        window = qobject_cast<QQuickWindow*>(root.get());
        ASSERT_TRUE(window);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        busy.callOnTimeout([] { QThread::msleep(90); });
    }

    void TearDown() override { xdotool("keyup", "Return"); }

    static void xdotool(const char* action, const char* key)
    {
        ASSERT_EQ(QProcess::execute("xdotool", {action, key}), 0) << "xdotool " << action;
    }

    // Holds OK for `ms` under load; returns the short and the long presses.
    std::pair<int, int> hold(int ms)
    {
        const int shorts = root->property("shorts").toInt();
        const int longs = root->property("longs").toInt();
        busy.start(100);
        xdotool("keydown", "Return");
        QTest::qWait(ms);
        xdotool("keyup", "Return");
        QTest::qWait(600); // the last events, late as they are
        busy.stop();
        QTest::qWait(200);
        return {root->property("shorts").toInt() - shorts, root->property("longs").toInt() - longs};
    }

    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    QTimer busy;
};

} // namespace

TEST_F(KeyTimingWindow, EachHoldOfOkGivesOneOutcome)
{
    struct Case
    {
        int ms;
        std::pair<int, int> expected; // short, long
    };
    const Case cases[] = {
        {60, {1, 0}},   // a tap
        {450, {1, 0}},  // before the repeat begins
        {950, {1, 0}},  // repeating, short of the long press
        {1800, {0, 1}}, // long
        {1800, {0, 1}}, // and again
    };
    for (const Case& c : cases)
        EXPECT_EQ(hold(c.ms), c.expected) << "held " << c.ms << " ms";
    EXPECT_GT(root->property("repeats").toInt(), 0) << "the X server repeated the held key";
}
