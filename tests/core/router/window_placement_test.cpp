/*
 * Checks how a window's place is kept and restored across starts. Each placed() call plays one
 * start: it makes a window, attaches it with a JSON file in the fixture's folder and waits until
 * it is shown. That file carries the place from one start to the next, but WindowPlacement is also
 * one shared instance, so toggleFullScreen() and save() are called without naming a window.
 */
#include "core/router/window_placement.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace velmora;

namespace {

class WindowPlacementWindow : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QString file() const { return folder.filePath("window.json"); }

    std::unique_ptr<QWindow> placed()
    {
        auto window = std::make_unique<QWindow>();
        // Set before attach(), so that the minimum is known when the place is chosen: a kept width
        // of 100 has to come out as at least 480.
        window->setMinimumSize(QSize(480, 360));
        WindowPlacement::instance()->attach(window.get(), file());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    void write(const QByteArray& text)
    {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    QByteArray kept() const
    {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static bool centred(const QRect& rect)
    {
        // Two pixels, both axes added together, leave room for the rounding of halved sizes.
        return (rect.center() - screenArea().center()).manhattanLength() <= 2;
    }
};

TEST_F(WindowPlacementWindow, AFirstStartIsCentredAndAWindowComesBackWhereItWas)
{
    {
        auto window = placed();
        EXPECT_EQ(window->size(), QSize(1280, 720));
        EXPECT_TRUE(centred(window->geometry())) << "not in a corner";
        window->setGeometry(QRect(200, 150, 900, 600));
        // No save() is called here: the new size has to reach the file by itself, so the file is
        // polled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return kept().contains("\"width\":900"); }, 4000))
            << "kept a moment after the change: " << kept().toStdString();
    }
    auto again = placed();
    EXPECT_EQ(again->geometry(), QRect(200, 150, 900, 600));
    EXPECT_EQ(again->visibility(), QWindow::Windowed);
}

TEST_F(WindowPlacementWindow, F11FillsTheScreenAndTheNextStartToo)
{
    {
        auto window = placed();
        const QRect before = window->geometry();
        WindowPlacement::instance()->toggleFullScreen();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->visibility() == QWindow::FullScreen; }, 2000));
        WindowPlacement::instance()->save();
        // Attached while the first window still lives. From here the toggle acts on the newer
        // window, as the checks on next show.
        auto next = placed();
        EXPECT_EQ(next->visibility(), QWindow::FullScreen) << "the next start fills it too";
        WindowPlacement::instance()->toggleFullScreen();
        ASSERT_TRUE(QTest::qWaitFor([&] { return next->visibility() == QWindow::Windowed; }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return next->geometry() == before; }, 2000))
            << "back to the window it was";
        WindowPlacement::instance()->save();
    }
    EXPECT_EQ(placed()->visibility(), QWindow::Windowed);
}

// A place on a screen that is gone, a size larger than the screen, or a
// damaged file: the window stays whole on the screen there is.
TEST_F(WindowPlacementWindow, AWindowIsNeverPlacedOffTheScreen)
{
    const struct
    {
        const char* file;
        // A stored place is kept where it can be: x 10 and y 10 stay off centre with the size
        // raised to the minimum, while a place beyond the screen or an unreadable one falls back
        // to the centre.
        bool centred;
    } cases[] = {
        {R"({"x":5000,"y":5000,"width":900,"height":600})", true},
        {R"({"x":-40,"y":10,"width":90000,"height":600})", false},
        {R"({"x":"left","width":[1]})", true},
        {"not json at all", true},
        {R"({"x":10,"y":10,"width":100,"height":100})", false},
    };
    for (const auto& c : cases) {
        write(c.file);
        auto window = placed();
        const QRect placedAt = window->geometry();
        EXPECT_TRUE(screenArea().contains(placedAt)) << c.file;
        EXPECT_GE(placedAt.width(), 480) << "never below the window's minimum: " << c.file;
        EXPECT_EQ(centred(placedAt), c.centred) << c.file;
    }
}

} // namespace
