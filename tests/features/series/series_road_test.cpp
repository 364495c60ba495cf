#include "catalogue.h"
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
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
using test::focusReaches;
using test::focusWithin;
using test::saveShot;

namespace {

// The first series of the first series category with two seasons or more:
// its place in that category's row.
int placeOfASeriesWithTwoSeasons(const peers::Catalogue& catalogue)
{
    const int category = catalogue.categories(peers::Kind::Series).front().id;
    int place = 0;
    for (const auto& show : catalogue.shows()) {
        if (show.categoryId != category)
            continue;
        if (show.seasons >= 2)
            return place;
        ++place;
    }
    return -1;
}

// Series by the remote's keys alone: the sidebar, Series, a series, its
// second season, an episode to a real picture, back, a new collection from
// the picker, and the library showing it.
TEST(SeriesRoad, ByRemoteFromLiveTvToAnEpisodeAndIntoACollection)
{
    test::RunningPeers peers;
    const int place = placeOfASeriesWithTwoSeasons(peers->catalogue());
    ASSERT_GE(place, 0);
    ASSERT_LT(place, 10) << "within the row's first cards";
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    test::settle(800);

    // The sidebar: the TV guide, Movies, then Series.
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/series"));
    ASSERT_TRUE(focusReaches(window, "card0")) << focusedName(window).toStdString();
    for (int i = 0; i < place; ++i)
        QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(focusedName(window), "card" + QString::number(place));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/series/"); }, 3000));
    const QString detail = AppRouter::instance()->location();

    // Nothing watched yet: the first episode has the keys. Up reaches the
    // season chips, Right takes season 2, Down its first episode.
    ASSERT_TRUE(focusReaches(window, "episode0")) << focusedName(window).toStdString();
    test::settle(400);
    auto* backButton = qobject_cast<QQuickItem*>(test::findNamed(window, "detailBack"));
    ASSERT_NE(backButton, nullptr);
    EXPECT_GE(backButton->mapToScene(QPointF(0, 0)).y(), 0) << "the page opens at its top";
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_TRUE(focusWithin(window, "seasonChips")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Right);
    auto* screen = test::findNamed(window, "seriesDetailScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->property("selectedSeason").toInt(), 1);
    EXPECT_TRUE(focusWithin(window, "seasonChips")) << "the keys stay on the chips";
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_EQ(focusedName(window), "episode0");
    test::settle(1500); // stills
    saveShot(window, "series-detail.png");

    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 3000));
    EXPECT_TRUE(AppRouter::instance()->location().contains("&season=2&episode=1"))
        << AppRouter::instance()->location().toStdString();
    auto* video = test::findNamed(window, "video");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return video->property("framesDrawn").toInt() > 5; }, 15000));
    test::settle(300);
    saveShot(window, "series-episode-playing.png");

    // Back on the page: up to the buttons, along to "Add to collection".
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at(detail));
    ASSERT_TRUE(focusReaches(window, "episode0")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Up);
    for (int i = 0; i < 3 && focusedName(window) != "collectionButton"; ++i)
        QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(focusedName(window), "collectionButton");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "newCollectionName"); }, 3000))
        << "no collection yet: the name field has the keys, not "
        << focusedName(window).toStdString();
    for (const char* c = "Weekend"; *c; ++c)
        QTest::keyClick(window, *c);
    QTest::keyClick(window, Qt::Key_Return);
    const QString seriesId = detail.mid(QString("/series/").size());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return LocalStore::instance()->inCollection("Weekend", seriesId); }, 2000));
    test::settle(300);
    saveShot(window, "collection-picker.png");
    QObject* picker = test::findNamed(window, "collectionPicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_LE(picker->property("y").toReal() + picker->property("height").toReal(),
              window->height())
        << "the sheet lies whole in the window, with the collections that came after it opened";
    EXPECT_GE(picker->property("height").toReal(), picker->property("implicitHeight").toReal());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(focusReaches(window, "collectionButton", 3000))
        << focusedName(window).toStdString();
    EXPECT_EQ(AppRouter::instance()->location(), detail) << "Back closed only the picker";

    // Back to Series, Back to its sidebar, Library: the collection with the series.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/series"));
    test::settle(300);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/library"));
    test::settle(300);
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(focusReaches(window, "tile0", 3000)) << focusedName(window).toStdString();
    test::settle(1500);
    saveShot(window, "library.png");

    // Right past the last title: the collection's delete button. It goes at
    // once; the message's "Undo" has the keys, and OK brings it back.
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(focusedName(window), "deleteCollection");
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(LocalStore::instance()->collectionNames().contains("Weekend"));
    ASSERT_TRUE(focusReaches(window, "noticeAction", 3000)) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(LocalStore::instance()->inCollection("Weekend", seriesId));
    // The button that had the keys went with the row: they are the page's again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "libraryRows"); }, 3000))
        << focusedName(window).toStdString();
    if (focusedName(window) != "tile0")
        QTest::keyClick(window, Qt::Key_Down);
    ASSERT_EQ(focusedName(window), "tile0");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at(detail)) << "OK on the tile opens the series";
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

} // namespace
