/*
 * Runs the movie side's rows and screens against a test provider and checks what they show, which
 * requests they cause and which routes they push. A test prepares the stored settings, the
 * provider's faults or the PIN replies first, then builds a widget or screen, gives it the
 * services and its inputs, and lets it load. Loading is asynchronous, so results are read after a
 * wait on the event loop, except where a result must be there at once. The content cache and the
 * Xtream service are process-wide singletons, so changes to them reach beyond the object under
 * test.
 */
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/content_cache.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/secret_store.h"
#include "core/services/xtream_service.h"
#include "faults.h"
#include "features/auth/screens/auto_updates.h"
#include "features/movies/screens/browse_screen.h"
#include "features/movies/screens/vod_detail_screen.h"
#include "features/movies/screens/vod_home_screen.h"
#include "shared/widgets/continue_watching_row.h"
#include "shared/widgets/lazy_category_row.h"
#include "support/answering_pin_gate.h"
#include "support/await.h"
#include "support/screens_fixture.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The movie side signed in to the stand-in provider; the rows' cache starts empty.
class MovieScreensTest : public test::ScreensTest
{
protected:
    // Services and inputs go in before start(), which decides from them whether the row is locked,
    // can be filled at once or must fetch. The row may still be loading when it is returned, so
    // callers wait with settled() before they read fetched items.
    std::unique_ptr<LazyCategoryRow> makeRow(const QString& catId,
                                             ContentKind type = ContentKind::Movie)
    {
        auto row = std::make_unique<LazyCategoryRow>();
        row->setServices(services());
        row->setInputs(catId, "Row " + catId, type);
        row->start();
        return row;
    }
};

// Runs the event loop until loading ends, for at most ten seconds. A false result means the time
// ran out, so callers assert on it. A true result says nothing about success: a row whose fetch
// failed, or one that is locked, is not loading either.
bool settled(const LazyCategoryRow& row)
{
    return QTest::qWaitFor([&] { return !row.loading(); }, 10000);
}

// Two rows of one category share one fetch; rows made once the index is
// ready read it and ask the provider nothing.
TEST_F(MovieScreensTest, RowsShareOneFetchAndReadTheIndexOnceItIsReady)
{
    auto first = makeRow("100");
    ASSERT_TRUE(settled(*first));
    ASSERT_GT(first->items()->rowCount(), 0);
    EXPECT_EQ(requests("get_vod_streams", "100"), 1u);
    // No event loop runs between this row's start and the next check, so a cached category has to
    // fill the row inside start() itself.
    auto second = makeRow("100");
    EXPECT_FALSE(second->loading()) << "from the cache at once";
    EXPECT_EQ(second->items()->items(), first->items()->items());
    EXPECT_EQ(requests("get_vod_streams", "100"), 1u);

    // The first row started the index beside its fetch.
    ASSERT_TRUE(QTest::qWaitFor([] { return XtreamService::instance()->indexReady(); }, 30000));
    // The log still holds the first row's fetch and whatever building the index asked for. It is
    // emptied here so that the check for no requests below speaks of the two indexed rows alone.
    peers->clearRequests();
    auto indexed = makeRow("101");
    EXPECT_FALSE(indexed->loading());
    // The same limit is passed to the index as the row uses, so the two lists must match in
    // content, order and length.
    EXPECT_EQ(indexed->items()->items(),
              XtreamService::instance()->itemsForCategory("101", index::Kind::Movies,
                                                          LazyCategoryRow::kCardsInRow));
    auto series = makeRow("200", ContentKind::Series);
    EXPECT_EQ(series->items()->items(),
              XtreamService::instance()->itemsForCategory("200", index::Kind::Series,
                                                          LazyCategoryRow::kCardsInRow));
    EXPECT_TRUE(peers->requests().empty()) << "the index answers";

    // A playlist update that falls due empties the cache: the next row asks again.
    store->prefs()->set("playlistAuto", "startup");
    // With the "startup" setting the update is due at the present time. Cache entries for movie
    // rows are keyed by "vod:" and the category id, so "vod:100" is the entry the first row
    // filled.
    applyAutoUpdates(services(), QDateTime::currentMSecsSinceEpoch());
    EXPECT_FALSE(LazyCategoryRow::cached("vod:100"));
    auto again = makeRow("100");
    ASSERT_TRUE(settled(*again));
    // The log was emptied before the indexed rows, so a count of one shows that this row went to
    // the provider and was served neither by the cache nor by the old index.
    EXPECT_EQ(requests("get_vod_streams", "100"), 1u);
}

// A failed or empty category takes no space and caches nothing: the next
// row of it asks again.
TEST_F(MovieScreensTest, AFailedRowTakesNoSpaceAndIsAskedAgain)
{
    // The fault names the action but no category, so it has to be cleared before the retry or the
    // second row would fail too.
    peers->faults().set("/player_api.php?action=get_vod_streams", "status:500");
    auto failed = makeRow("102");
    ASSERT_TRUE(settled(*failed));
    EXPECT_TRUE(failed->empty());
    EXPECT_FALSE(LazyCategoryRow::cached("vod:102"));
    peers->faults().clear();
    auto retried = makeRow("102");
    ASSERT_TRUE(settled(*retried));
    EXPECT_FALSE(retried->empty());
    // The request answered with status 500 is logged as well: one for the failed row and one for
    // the retried row make two.
    EXPECT_EQ(requests("get_vod_streams", "102"), 2u);
}

// A locked category fetches nothing until its PIN is given; it then stays
// unlocked for the run. Locked again with the PIN, the row drops its items.
TEST_F(MovieScreensTest, ALockedRowFetchesNothingUntilUnlocked)
{
    // The lock is stored before the row is made, because the row must find it on start; otherwise
    // the fetch would already be under way.
    store->toggleCatLock(LockKind::MovieCategory, "103");
    auto row = makeRow("103");
    EXPECT_TRUE(row->locked());
    EXPECT_FALSE(row->loading());
    // Gives the event loop time to send a request that was wrongly queued. Without this pause the
    // count of zero would prove little.
    QTest::qWait(100);
    EXPECT_EQ(requests("get_vod_streams", "103"), 0u);

    pins->replies = {false};
    test::await(row->unlock());
    EXPECT_TRUE(row->locked()) << "a cancelled PIN leaves it as it was";
    pins->replies = {true};
    test::await(row->unlock());
    EXPECT_FALSE(row->locked());
    ASSERT_TRUE(settled(*row));
    EXPECT_GT(row->items()->rowCount(), 0);
    // The stored lock is still on here, as the toggle further down is what turns it off. The new
    // row is open because of the unlock remembered for the run.
    auto later = makeRow("103");
    EXPECT_FALSE(later->locked()) << "unlocked for the run";

    // The long press flips the stored lock: off, then on again.
    pins->replies = {true};
    test::await(row->toggleLock());
    EXPECT_FALSE(row->locked());
    EXPECT_FALSE(store->isCatLocked(LockKind::MovieCategory, "103"));
    pins->replies = {true};
    test::await(row->toggleLock());
    // Locking again also ends the unlock remembered for the run; if that stayed in force, the row
    // would still count as open.
    EXPECT_TRUE(row->locked());
    EXPECT_EQ(row->items()->rowCount(), 0);
    EXPECT_TRUE(store->isCatLocked(LockKind::MovieCategory, "103"));
}

TEST_F(MovieScreensTest, RowRoutes)
{
    auto row = makeRow("104");
    ASSERT_TRUE(settled(*row));
    // Sets the same category and type with a new title. The loaded items must survive this, since
    // openItem(0) follows with no further wait. The space and the ampersand test the encoding: a
    // bare "&" would end the title parameter after "Sci-Fi ".
    row->setInputs("104", "Sci-Fi & Space", ContentKind::Movie);
    row->openItem(0);
    row->seeAll();
    auto shows = makeRow("201", ContentKind::Series);
    ASSERT_TRUE(settled(*shows));
    shows->openItem(0);
    ASSERT_EQ(pushed.size(), 3);
    EXPECT_EQ(pushed[0], "/movies/" + row->items()->items()[0].id);
    EXPECT_EQ(pushed[1], "/browse?type=vod&catId=104&title=Sci-Fi%20%26%20Space");
    EXPECT_EQ(pushed[2], "/series/" + shows->items()->items()[0].id);
}

// Both rows read one store and differ by kind, so each shows one of the two saved entries. The
// rows are filled without a wait, and they follow later removals whether made through the row or
// directly in the store.
TEST_F(MovieScreensTest, ContinueWatchingFollowsTheStore)
{
    store->saveProgress({"m1", 5400, QString("http://img/m1.png"), "vod:m1", ContentKind::Movie,
                         600, QString("http://h/movie/demo/demo/m1.mp4"), "", "Dune"});
    store->saveProgress({"e7", 1800, std::nullopt, "series:s1", ContentKind::Series, 300,
                         QString("http://h/series/demo/demo/e7.mkv"), "S1 E2 · Arrival",
                         "The Show"});
    ContinueWatchingRow movies;
    movies.setServices(services());
    ContinueWatchingRow shows;
    shows.setServices(services());
    shows.setKind(ContentKind::Series);
    ASSERT_EQ(movies.count(), 1);
    ASSERT_EQ(shows.count(), 1);
    const QModelIndex first = movies.index(0);
    EXPECT_EQ(first.data(ContinueWatchingRow::TitleRole), "Dune");
    EXPECT_EQ(first.data(ContinueWatchingRow::SubtitleRole), "");
    // The position is divided by the duration: 600 of 5400 seconds is one ninth, about 0.11.
    EXPECT_DOUBLE_EQ(first.data(ContinueWatchingRow::FractionRole).toDouble(), 600.0 / 5400);

    movies.resume(0);
    shows.resume(0);
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_TRUE(pushed[0].startsWith("/player?url=http")) << pushed[0].toStdString();
    EXPECT_TRUE(pushed[0].endsWith(
        "&title=Dune&type=vod&contentId=m1&poster=http%3A%2F%2Fimg%2Fm1.png&key=vod%3Am1"
        "&ctitle=Dune&sub="))
        << "no subtitle: the title is the player's title; " << pushed[0].toStdString();
    // For an episode the subtitle becomes the player's title, while the show's name travels as
    // "ctitle". No poster was saved, so that parameter is left out altogether instead of being
    // sent empty. The middle dot is encoded as its two UTF-8 bytes, C2 and B7.
    EXPECT_TRUE(
        pushed[1].endsWith("&title=S1%20E2%20%C2%B7%20Arrival&type=episode&contentId=e7"
                           "&key=series%3As1&ctitle=The%20Show&sub=S1%20E2%20%C2%B7%20Arrival"))
        << pushed[1].toStdString();

    // The spy is attached just before the removal, so it counts that one change and not the row's
    // first filling.
    QSignalSpy countChanged(&movies, &ContinueWatchingRow::countChanged);
    movies.remove(0);
    EXPECT_EQ(movies.count(), 0) << "the last one gone, the row is gone";
    EXPECT_EQ(countChanged.count(), 1);
    EXPECT_EQ(shows.count(), 1);
    store->removeWatching("series:s1"); // from elsewhere: the row follows
    EXPECT_EQ(shows.count(), 0);
}

TEST_F(MovieScreensTest, HomeListsCategoriesWithoutAdultOnesWhenAsked)
{
    peers->faults().setAnswer(
        "/player_api.php?action=get_vod_categories", 200,
        R"([{"category_id":"1","category_name":"Action"},{"category_id":"9","category_name":"XXX Adult"}])");
    store->prefs()->set("hideAdult", true);
    VodHomeScreen home;
    home.setServices(services());
    // Loading is already true before loadData() is called, so the screen never passes for an empty
    // home while it waits.
    EXPECT_TRUE(home.loading());
    test::await(home.loadData());
    EXPECT_FALSE(home.loading());
    ASSERT_EQ(home.categories()->rowCount(), 1);
    EXPECT_EQ(home.categories()->categories()[0].name, "Action");

    // Without a category list the home still opens, with no rows.
    ContentCache::instance()->clear();
    // The cache was emptied just before, as the list loaded by the first home could otherwise
    // answer and the failure would not be met.
    peers->faults().set("/player_api.php?action=get_vod_categories", "status:500");
    VodHomeScreen broken;
    broken.setServices(services());
    test::await(broken.loadData());
    EXPECT_FALSE(broken.loading());
    EXPECT_EQ(broken.categories()->rowCount(), 0);
}

TEST_F(MovieScreensTest, BrowseAsksTheProviderAndFallsBackHome)
{
    BrowseScreen browse;
    browse.setServices(services());
    // Default arguments stand for a movie list titled "Browse" with an empty category id, which is
    // still sent to the provider.
    browse.setBrowseArgs({}); // "/browse" without parameters
    EXPECT_EQ(browse.title(), "Browse");
    EXPECT_EQ(browse.type(), ContentKind::Movie);
    test::await(browse.load());
    EXPECT_EQ(requests("get_vod_streams", ""), 1u) << "the category with the empty id";

    BrowseScreen series;
    series.setServices(services());
    series.setBrowseArgs({ContentKind::Series, "200", "Drama Series"});
    test::await(series.load());
    ASSERT_GT(series.items()->rowCount(), 0);
    series.openItem(0);
    EXPECT_EQ(pushed, QStringList{"/series/" + series.items()->items()[0].id});

    series.back();
    EXPECT_EQ(backed, QStringList{"back /series"}) << "with no page below: the type's home";

    // A list that could not be had says why and is asked again by Retry.
    EXPECT_EQ(series.failure(), "");
    peers->faults().set("/player_api.php?action=get_vod_streams", "status:502");
    BrowseScreen failed;
    failed.setServices(services());
    failed.setBrowseArgs({ContentKind::Movie, "100", "Action"});
    test::await(failed.load());
    EXPECT_EQ(failed.items()->rowCount(), 0);
    EXPECT_EQ(failed.failure(), "The provider answered with an error");
    ASSERT_TRUE(failed.canRetry());
    peers->faults().clear();
    // Nothing is awaited here, so retry() must raise the loading flag before it returns; otherwise
    // the wait below would end at once and the items would be read too early.
    failed.retry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.loading(); }, 5000));
    EXPECT_GT(failed.items()->rowCount(), 0);
    EXPECT_EQ(failed.failure(), "");
}

TEST(VodDetail, FactsAndThePlayRoute)
{
    EXPECT_EQ(VodDetailScreen::durationText(104), "104m");
    EXPECT_EQ(VodDetailScreen::durationText(std::nullopt), "");
    EXPECT_EQ(VodDetailScreen::shownGenres(QStringList{"A", "B", "C", "D", "E"}),
              (QStringList{"A", "B", "C"}));
    EXPECT_EQ(VodDetailScreen::shownGenres(std::nullopt), QStringList());

    // The poster wins over the backdrop, the backdrop serves when there is no poster, and with
    // neither the parameter is absent.
    const struct
    {
        std::optional<QString> poster, backdrop;
        const char* tail; // after "contentId=7"
    } cases[] = {
        {"http://p", "http://b", "&poster=http%3A%2F%2Fp"},
        {std::nullopt, "http://b", "&poster=http%3A%2F%2Fb"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        ContentItem movie;
        movie.id = "7";
        movie.title = "Dune: Part Two";
        movie.streamUrl = "http://h/movie/u/p/7.mkv";
        movie.posterUrl = c.poster;
        movie.backdropUrl = c.backdrop;
        EXPECT_EQ(VodDetailScreen::playLocation(movie),
                  QString("/player?url=http%3A%2F%2Fh%2Fmovie%2Fu%2Fp%2F7.mkv"
                          "&title=Dune%3A%20Part%20Two&type=vod&contentId=7") +
                      c.tail);
    }
}

TEST_F(MovieScreensTest, DetailLoadsOrSaysNotFound)
{
    // The row supplies the id of a movie the provider really lists, so the test depends on no
    // fixed id.
    auto row = makeRow("100");
    ASSERT_TRUE(settled(*row));
    VodDetailScreen detail;
    detail.setServices(services());
    detail.setMovieId(row->items()->items()[0].id);
    test::await(detail.load());
    EXPECT_FALSE(detail.loading());
    ASSERT_TRUE(detail.found());
    EXPECT_FALSE(detail.title().isEmpty());
    EXPECT_FALSE(detail.artwork().isEmpty());
    detail.play();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_TRUE(pushed[0].contains("&type=vod&contentId=" + detail.movieId()));

    VodDetailScreen missing;
    missing.setServices(services());
    missing.setMovieId("999999999");
    test::await(missing.load());
    EXPECT_FALSE(missing.loading());
    EXPECT_FALSE(missing.found());
    EXPECT_EQ(missing.failure(), "Movie not found");
    EXPECT_FALSE(missing.canRetry()) << "asking again changes nothing";

    // A provider that fails is not a missing movie: it says so, and Retry asks again.
    const struct
    {
        const char* fault;
        const char* text;
    } failures[] = {
        {"status:500", "The provider answered with an error"},
        {"hang", "Could not reach the provider"}, // silent past the receive time-out
    };
    // The first value is the connect limit, the second the receive limit. At 300 milliseconds the
    // "hang" case fails quickly instead of running to the normal limit.
    XtreamService::instance()->setTimeouts(std::chrono::seconds(2), std::chrono::milliseconds(300));
    // The service outlives this test, and a failed ASSERT returns early. The guard puts the normal
    // limits back on either way out.
    const auto restore = qScopeGuard([] {
        XtreamService::instance()->setTimeouts(XtreamService::kConnectTimeout,
                                               XtreamService::kReceiveTimeout);
    });
    for (const auto& failure : failures) {
        peers->faults().set("/player_api.php?action=get_vod_info", failure.fault);
        VodDetailScreen failed;
        failed.setServices(services());
        // This id loaded successfully above, so a failure here comes from the fault and not from
        // the movie.
        failed.setMovieId(detail.movieId());
        test::await(failed.load());
        EXPECT_FALSE(failed.found());
        EXPECT_EQ(failed.failure(), failure.text) << failure.fault;
        EXPECT_TRUE(failed.canRetry());
        peers->faults().clear();
        failed.retry();
        // Checked with no wait in between: the flag has to be up as soon as retry() returns, which
        // also makes the following wait meaningful.
        EXPECT_TRUE(failed.loading());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.loading(); }, 5000));
        EXPECT_TRUE(failed.found()) << failure.fault;
        // A successful retry must also remove the earlier message, or the screen would show the
        // movie and an error together.
        EXPECT_EQ(failed.failure(), "");
    }
}

} // namespace
