#include "core/playback/video_engine.h"
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "faults.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::at;
using test::focusedName;
using test::saveShot;

namespace {

// From live TV to a movie playing, by the remote's keys alone: the sidebar,
// Movies, along a row to "See all →", the grid, the detail page, "Play" to a
// real picture, and back the same way.
TEST(MovieRoad, ByRemoteFromLiveTvToAPlayingMovieAndBack)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    test::settle(800);

    // A film half watched: Continue Watching leads the movie home.
    LocalStore::instance()->saveProgress({"1", 3600, std::nullopt, "vod:1", ContentKind::Movie,
                                          1200, std::nullopt, "", "Half Watched"});

    // The categories are open: Left reaches the sidebar, Movies is below the
    // TV guide, OK opens it.
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/movies"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedName(window) == "cwTile0"; }, 8000))
        << "Continue Watching has the keys, not " << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedName(window) == "card0"; }, 8000))
        << "then the first row, not " << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focusedName(window), "cwTile0") << "and back";
    QTest::keyClick(window, Qt::Key_Down);
    test::settle(1500); // posters
    saveShot(window, "movies-home.png");

    // Down to the next row (which may still be loading on a busy machine: it
    // takes the keys when it shows) and along it to "See all →"; OK opens the grid.
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedName(window) == "card0"; }, 8000))
        << "the second row, not " << focusedName(window).toStdString();
    for (int i = 0; i < 500 && focusedName(window) != "seeAllTile"; ++i)
        QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(focusedName(window), "seeAllTile");
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_TRUE(focusedName(window).startsWith("card")) << "Left goes back to the last card";
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(focusedName(window), "seeAllTile");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/browse?type=vod&catId="); },
        3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedName(window) == "cell0"; }, 8000))
        << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(focusedName(window), "cell1");
    // The cards fill the width: the grid lays out as many columns as it
    // counts, the last ending at the right margin; Down moves straight down.
    // (A narrow window, for a second row of the few titles a category has.)
    auto* grid = qobject_cast<QQuickItem*>(test::findNamed(window, "browseGrid"));
    ASSERT_NE(grid, nullptr);
    const QSize wide = window->size();
    window->resize(560, wide.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->width() < 600; }, 3000));
    test::settle(200);
    const int columns = grid->property("columns").toInt();
    ASSERT_GT(grid->property("count").toInt(), columns);
    const auto cell = [&](int index) {
        auto* item =
            qobject_cast<QQuickItem*>(test::findNamed(grid, "cell" + QString::number(index)));
        return item ? item->mapRectToItem(grid, item->boundingRect()) : QRectF();
    };
    EXPECT_EQ(cell(columns - 1).top(), cell(0).top());
    EXPECT_NEAR(cell(columns - 1).right(), grid->width() - 20, columns);
    EXPECT_EQ(cell(columns).left(), cell(0).left());
    // Down lands straight below, or on the last card of a short last row.
    const int below = std::min(1 + columns, grid->property("count").toInt() - 1);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(focusedName(window), "cell" + QString::number(below));
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focusedName(window), "cell" + QString::number(below - columns));
    window->resize(wide);
    test::settle(1500);
    saveShot(window, "movies-browse.png");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/movies/"); }, 3000));
    const QString detail = AppRouter::instance()->location();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedName(window) == "playButton"; }, 8000))
        << "Play has the keys first, not " << focusedName(window).toStdString();
    test::settle(1500);
    saveShot(window, "movies-detail.png");

    // Play: the peers' film, to a real picture.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 3000));
    auto* video = test::findNamed(window, "video");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return video->property("framesDrawn").toInt() > 5; }, 15000));
    test::settle(500);
    saveShot(window, "movie-playing.png");

    // Back, back, back: the detail page (Play has the keys again, and shows
    // it), the grid, the movie home.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at(detail));
    EXPECT_TRUE(test::focusReaches(window, "playButton", 3000))
        << focusedName(window).toStdString();
    {
        QObject* ring = test::findNamed(test::findNamed(window, "playButton"), "focusRing");
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ring->property("visible").toBool(); }, 3000))
            << "the focus shows on Play";
    }
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/browse?"); }, 3000));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/movies"));

    // Up to Continue Watching; a click on a tile's ✕ only removes it (it
    // never plays), and with the last one gone the keys show on the first row.
    for (int i = 0; i < 10 && !focusedName(window).startsWith("cwTile"); ++i)
        QTest::keyClick(window, Qt::Key_Up);
    ASSERT_TRUE(focusedName(window).startsWith("cwTile")) << focusedName(window).toStdString();
    const auto moviesLeft = [] {
        int count = 0;
        for (const WatchProgress& entry : LocalStore::instance()->continueWatching())
            count += entry.kind == ContentKind::Movie;
        return count;
    };
    for (int left = moviesLeft(); left > 0; --left) {
        auto* remove = qobject_cast<QQuickItem*>(
            test::findNamed(test::findNamed(window, "cwTile0"), "removeButton"));
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, test::middleOf(remove));
        ASSERT_TRUE(QTest::qWaitFor([&] { return moviesLeft() == left - 1; }, 3000));
        EXPECT_EQ(AppRouter::instance()->location(), "/movies") << "removed, not played";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusedName(window) == "card0"; }, 3000))
        << "the keys show on the first row, not on " << focusedName(window).toStdString();
    // A title watched while the home waited (as under the player) fills
    // Continue Watching again, above the first row that has the keys: the
    // row comes into view with it.
    LocalStore::instance()->saveProgress({"2", 3600, std::nullopt, "vod:2", ContentKind::Movie, 600,
                                          std::nullopt, "", "Just Watched"});
    test::settle(500);
    {
        auto* tile = qobject_cast<QQuickItem*>(test::findNamed(window, "cwTile0"));
        ASSERT_NE(tile, nullptr);
        EXPECT_GE(tile->mapToScene(QPointF(0, 0)).y(), 0) << "Continue Watching in view";
        EXPECT_EQ(focusedName(window), "card0");
    }
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

// Leaving the homes while their rows are still on the way, back and forth:
// rows made and dropped mid-load print nothing (QML spoke of delegates it
// could not create and of contexts destroyed during incubation).
TEST(MovieRoad, LeavingRowsStillLoadingPrintsNothing)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    peers->faults().set("/player_api.php?action=get_vod_streams", "delay:700");
    peers->faults().set("/player_api.php?action=get_series", "delay:700");
    const QStringList homes = {"/movies", "/series", "/live",   "/movies", "/library",
                               "/series", "/movies", "/search", "/series", "/live"};
    for (int round = 0; round < 3; ++round) {
        for (const QString& home : homes) {
            AppRouter::instance()->go(home);
            test::settle(40 + 180 * round);
        }
    }
    AppRouter::instance()->go("/movies");
    test::settle(2500);
    peers->faults().clear();
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

} // namespace
