#include "core/playback/immersive_mode.h"
#include "support/qml_test_support.h"

#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

TEST(ImmersiveModeWindow, TheWindowComesBackAsItWasWhenTheLastPlayerLeaves)
{
    QWindow window;
    window.resize(640, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.visibility(), QWindow::Windowed);
    ImmersiveMode* mode = ImmersiveMode::instance();

    mode->enter(&window);
    EXPECT_EQ(window.visibility(), QWindow::FullScreen);
    mode->enter(&window); // a second player, as in multiview over live TV
    mode->leave(&window);
    test::settle(50);
    EXPECT_EQ(window.visibility(), QWindow::FullScreen) << "one player still shows";

    // The next episode replaces its player: leave and enter in one pass.
    mode->leave(&window);
    mode->enter(&window);
    test::settle(50);
    EXPECT_EQ(window.visibility(), QWindow::FullScreen);

    mode->leave(&window);
    test::settle(50);
    EXPECT_EQ(window.visibility(), QWindow::Windowed);
    EXPECT_FALSE(mode->isImmersive(&window));

    // A maximised window goes back to maximised.
    window.showMaximized();
    mode->enter(&window);
    mode->leave(&window);
    test::settle(50);
    EXPECT_EQ(window.visibility(), QWindow::Maximized);
    mode->leave(&window); // unbalanced: ignored
    mode->enter(nullptr);
}

} // namespace
