#include "catalogue.h"
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/dns_service.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "faults.h"
#include "features/search/screens/search_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::at;
using test::focusedName;
using test::focusWithin;
using test::saveShot;

namespace {

// Every title the stand-in guide shows this fortnight, in lower case.
QString guideTitles(const peers::Catalogue& catalogue)
{
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    QString titles;
    for (const peers::LiveChannel& channel : catalogue.channels())
        for (const peers::Programme& programme :
             catalogue.programmes(channel, now - 8 * 86400, now + 8 * 86400))
            titles += QString::fromStdString(programme.title + "|" + programme.altTitle + "|");
    return titles.toLower();
}

// A word of a movie title that the catalogue holds and no programme of the
// guide, in capitals: searching sets case aside.
QString aTitleWord(const peers::Catalogue& catalogue)
{
    const QString onTv = guideTitles(catalogue);
    for (const auto& movie : catalogue.movies()) {
        const QStringList words =
            QString::fromStdString(movie.name).split(u' ', Qt::SkipEmptyParts);
        for (const QString& word : words)
            if (word.size() >= 5 &&
                std::all_of(word.begin(), word.begin() + 5,
                            [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }) &&
                !onTv.contains(word.left(5).toLower()))
                return word.left(5).toUpper();
    }
    return {};
}

// Search by the remote's keys, then by the mouse: the sidebar, typing into
// the field while the index is built, into the grid, a movie and back, Back
// emptying the field and then reaching the sidebar.
TEST(SearchRoad, ByRemoteAndMouseFromTheSidebarToAMovieAndBack)
{
    test::RunningPeers peers;
    const QString word = aTitleWord(peers->catalogue());
    ASSERT_FALSE(word.isEmpty());
    test::AppWindow app(peers);
    XtreamService::instance()->invalidateCatalog();
    // A slow provider: the first search waits for the lists.
    peers->faults().set("/player_api.php?action=get_vod_streams", "delay:1500");
    peers->faults().set("/player_api.php?action=get_series", "delay:2500");

    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    test::settle(800);

    // The sidebar: Search is above Live TV.
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/search"));
    ASSERT_TRUE(test::focusReaches(window, "searchField")) << focusedName(window).toStdString();
    test::settle(300);
    saveShot(window, "search-idle.png");
    auto* screen = test::findNamed(window, "searchScreen");
    ASSERT_NE(screen, nullptr);

    // A film half watched (while the page is open): its row shows while
    // nothing is typed. Down reaches it, Up comes back to the field.
    LocalStore::instance()->saveProgress({"1", 3600, std::nullopt, "vod:1", ContentKind::Movie,
                                          1200, std::nullopt, "", "Half Watched"});
    test::settle(300);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(focusedName(window), "cwTile0");
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focusedName(window), "searchField");

    test::typeText(window, word);
    EXPECT_EQ(screen->property("text").toString(), word);
    auto* progress = qobject_cast<QQuickItem*>(test::findNamed(window, "searchProgress"));
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return progress->property("text").toString().startsWith("Downloading"); }, 3000));
    EXPECT_TRUE(progress->isVisible());
    saveShot(window, "search-building.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->property("searching").toBool(); }, 10000));
    test::settle(1200); // posters
    saveShot(window, "search-results.png");

    // Into the grid, one card along, open it; Back returns to that card.
    auto* grid = qobject_cast<QQuickItem*>(test::findNamed(window, "searchGrid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->property("count").toInt(), 2);
    // The grid lays out as many columns as its keys count, the last card
    // ending at the right margin.
    const int columns = grid->property("columns").toInt();
    const auto atIndex = [&](int index) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                  Q_ARG(int, index));
        return item ? item->mapRectToItem(grid, item->boundingRect()) : QRectF();
    };
    ASSERT_GE(grid->property("count").toInt(), columns);
    EXPECT_EQ(atIndex(columns - 1).top(), atIndex(0).top());
    EXPECT_NEAR(atIndex(columns - 1).right(), grid->width() - 24, columns);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(focusWithin(window, "searchGrid")) << focusedName(window).toStdString();
    EXPECT_EQ(grid->property("currentIndex").toInt(), 0);
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(grid->property("currentIndex").toInt(), 1);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/movies/"); }, 3000))
        << AppRouter::instance()->location().toStdString();
    ASSERT_TRUE(test::focusReaches(window, "playButton")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/search"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "searchGrid"); }, 3000))
        << focusedName(window).toStdString();
    EXPECT_EQ(grid->property("currentIndex").toInt(), 1);

    // Up from the first row returns to the field, Down to the same card;
    // Left moves along the grid and, at its first column, reaches the sidebar.
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focusedName(window), "searchField");
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(grid->property("currentIndex").toInt(), 1);
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(grid->property("currentIndex").toInt(), 0);
    test::settle(150); // a fresh press, not a held key's repeat
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_TRUE(focusWithin(window, "sidebarLoader")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "searchGrid"); }, 3000))
        << focusedName(window).toStdString();

    // Back empties the field first and puts the keys there; then it leaves.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(screen->property("text").toString(), "");
    EXPECT_EQ(focusedName(window), "searchField");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(focusWithin(window, "sidebarLoader")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(test::focusReaches(window, "searchField"));

    // By mouse: the typed query (lower case now), a click on the first card.
    test::typeText(window, word.toLower());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->property("searching").toBool(); }, 3000));
    auto* first = qobject_cast<QQuickItem*>(test::findNamed(window, "hit0"));
    ASSERT_NE(first, nullptr);
    test::settle(300);
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        first->mapToScene(QPointF(first->width() / 2, first->height() / 3)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/movies/"); }, 3000));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/search"));

    peers->faults().clear();
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join("\n").toStdString();
}

} // namespace

namespace {

// "On TV" by the remote: a programme's title typed, Down into the row of
// programmes, OK on a coming one offers a reminder that OK stores, OK on an
// ended one plays it from the channel's catch-up.
TEST(SearchRoad, OnTvByTheRemoteRemindsAndPlaysFromCatchup)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return EpgGuide::instance()->titleIndex() != nullptr; }, 20000))
        << "the guide's titles are indexed once it has loaded";
    test::settle(500);
    const auto press = [&](Qt::Key key) {
        QTest::sendKeyEvent(QTest::Click, window, key, QString(), Qt::NoModifier);
        test::settle(60);
    };

    press(Qt::Key_Left);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    ASSERT_TRUE(at("/search"));
    ASSERT_TRUE(test::focusReaches(window, "searchField")) << focusedName(window).toStdString();
    auto* screen = qobject_cast<SearchScreen*>(test::findNamed(window, "searchScreen"));
    ASSERT_NE(screen, nullptr);
    test::typeText(window, "morning BRIEF");
    OnTvModel* onTv = screen->onTv();
    ASSERT_TRUE(QTest::qWaitFor([&] { return onTv->rowCount() > 0; }, 8000));
    const auto firstOf = [&](std::initializer_list<OnTvHit::When> groups) {
        for (int i = 0; i < onTv->rowCount(); ++i)
            if (std::find(groups.begin(), groups.end(), onTv->hits()[i].when) != groups.end())
                return i;
        return -1;
    };
    const int coming = firstOf({OnTvHit::When::LaterToday, OnTvHit::When::ThisWeek});
    const int ended = firstOf({OnTvHit::When::Earlier});
    ASSERT_GE(coming, 0);
    ASSERT_GT(ended, coming);
    for (const OnTvHit& hit : onTv->hits())
        EXPECT_TRUE(hit.title.contains("Morning Briefing")) << hit.title.toStdString();
    test::settle(800); // logos
    saveShot(window, "search-on-tv.png");

    // Down from the field into the row; along it to a coming programme.
    auto* list = qobject_cast<QQuickItem*>(test::findNamed(window, "onTvList"));
    ASSERT_NE(list, nullptr);
    press(Qt::Key_Down);
    EXPECT_TRUE(focusWithin(window, "onTvList")) << focusedName(window).toStdString();
    while (list->property("currentIndex").toInt() < coming)
        press(Qt::Key_Right);
    const qsizetype before = LocalStore::instance()->reminders().size();
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "noticeAction"); }, 3000))
        << focusedName(window).toStdString();
    saveShot(window, "search-on-tv-reminder.png");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return LocalStore::instance()->reminders().size() == before + 1; }, 3000));
    EXPECT_EQ(LocalStore::instance()->reminders().last().startMs,
              onTv->hits()[coming].start.toMSecsSinceEpoch());
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "onTvList"); }, 3000))
        << "the keys come back to the row: " << focusedName(window).toStdString();

    // On along the row to an ended programme: OK plays it from catch-up.
    while (list->property("currentIndex").toInt() < ended)
        press(Qt::Key_Right);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 5000));
    EXPECT_TRUE(AppRouter::instance()->location().contains("type=catchup"))
        << AppRouter::instance()->location().toStdString();
    press(Qt::Key_Escape);
    ASSERT_TRUE(at("/search"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "onTvList"); }, 3000))
        << "back on the row: " << focusedName(window).toStdString();

    // By mouse: a click on a programme on now plays its channel live.
    ASSERT_EQ(onTv->hits().first().when, OnTvHit::When::OnNow);
    while (list->property("currentIndex").toInt() > 0)
        press(Qt::Key_Left);
    press(Qt::Key_Up);
    test::settle(300);
    auto* card = qobject_cast<QQuickItem*>(test::findNamed(window, "onTv0"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, test::middleOf(card));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 5000));
    EXPECT_TRUE(AppRouter::instance()->location().contains("type=live"))
        << AppRouter::instance()->location().toStdString();
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join("\n").toStdString();
}

} // namespace
