#include "core/services/play_queue.h"
#include "faults.h"
#include "features/series/screens/series_detail_screen.h"
#include "features/series/screens/series_home_screen.h"
#include "support/screens_fixture.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

class SeriesScreensTest : public test::ScreensTest
{
protected:
    // Services and id are set before load(), which needs both. The screen comes back whether or
    // not the series was found, so callers check found() before they rely on its contents.
    std::unique_ptr<SeriesDetailScreen> openSeries(const QString& id)
    {
        auto detail = std::make_unique<SeriesDetailScreen>();
        detail->setServices(services());
        detail->setSeriesId(id);
        test::await(detail->load());
        return detail;
    }
};

// A panel that numbers its seasons from 0: the chips count by position and
// the player is told the season's own number.
TEST_F(SeriesScreensTest, SeasonsNumberedFromZeroShowChipsFromOne)
{
    // "seasons" is empty, so the chips can only come from the keys of "episodes". Those are
    // written as 2, 0, 1, yet season 0 with its two episodes has to come first.
    peers->faults().setAnswer("/player_api.php?action=get_series_info", 200, R"({
        "seasons": [],
        "info": {"name": "Zero Based", "cover": "http://img.test/zb.jpg", "releaseDate": "2021-02-03"},
        "episodes": {
          "2": [{"id": "9201", "episode_num": 1, "title": "Finale", "container_extension": "mkv"}],
          "0": [{"id": "9001", "episode_num": 1, "title": "Pilot", "container_extension": "mp4"},
                {"id": "9002", "episode_num": 2, "title": "Second", "container_extension": "mp4"}],
          "1": [{"id": "9101", "episode_num": 1, "title": "Return", "container_extension": "mp4"}]
        }})");
    const auto detail = openSeries("77");
    ASSERT_TRUE(detail->found());
    EXPECT_EQ(detail->seasonChips(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(detail->seasonCount(), "3 Seasons");
    EXPECT_EQ(detail->year(), "2021");
    EXPECT_EQ(detail->episodes()->rowCount(), 2) << "the first season shows first";

    // play() takes a row of the selected season, not an episode number: row 0 is "Pilot", episode
    // 1. Its subtitle says S0 although the chip above it reads 1.
    detail->play(0);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_TRUE(pushed[0].contains("&sub=S0%20E1%20%C2%B7%20Pilot&season=0&episode=1"))
        << pushed[0].toStdString();
    EXPECT_EQ(PlayQueue::instance()->items().size(), 2);

    // selectSeason() takes a position too: 2 is the third chip, labelled "3", and the route
    // carries season=2.
    detail->selectSeason(2);
    EXPECT_EQ(detail->episodes()->rowCount(), 1);
    detail->play(0);
    EXPECT_TRUE(pushed.last().contains("&season=2&episode=1"));
    EXPECT_EQ(PlayQueue::instance()->key(), "series:77");
}

// The facts, the queue and the player's route, from a series built here.
TEST(SeriesDetail, QueueRouteAndCount)
{
    for (const auto& [count, text] : {std::pair{0, ""}, {1, "1 Season"}, {3, "3 Seasons"}})
        EXPECT_EQ(SeriesDetailScreen::seasonCountText(count), text) << count;

    SeriesDetail series;
    series.seriesId = "5";
    series.title = "Ten Parts";
    // Ids pad the episode to two digits and addresses do not: season 2, episode 3 has the id 203
    // and the address ending in 23.mp4. The two differ, so the route test below notices if one is
    // used for the other.
    for (int s = 1; s <= 2; ++s) {
        SeasonDetail season{s, {}};
        for (int e = 1; e <= 10; ++e)
            season.episodes.append({QString("%1%2").arg(s).arg(e, 2, 10, QChar('0')),
                                    e,
                                    QString("Part %1").arg(e),
                                    QString("http://h/series/u/p/%1%2.mp4").arg(s).arg(e),
                                    {},
                                    {},
                                    {}});
        series.seasons.append(season);
    }
    series.seasonCount = 2;

    // Starting episode 3 queues all ten of its season; the next step ends at ten.
    const QList<PlayItem> items = SeriesDetailScreen::queueItems(series, 0);
    ASSERT_EQ(items.size(), 10);
    // A queue of its own keeps this test apart from whatever the shared instance holds.
    PlayQueue queue;
    queue.setSeries(series.title, items, "series:5", std::nullopt);
    // items[2] is episode 3, so episode 4 follows. items[9] is the tenth and last one queued, so
    // nothing follows it.
    EXPECT_EQ(queue.nextAfter(items[2].contentId)->episode, 4);
    EXPECT_FALSE(queue.nextAfter(items[9].contentId)) << "never into season 2";

    // The poster wins, the backdrop stands in for it, and with neither the parameter is left out
    // rather than sent empty.
    const struct
    {
        std::optional<QString> poster, backdrop;
        const char* posterPart;
    } cases[] = {
        {"http://p", "http://b", "&poster=http%3A%2F%2Fp"},
        {std::nullopt, "http://b", "&poster=http%3A%2F%2Fb"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        series.posterUrl = c.poster;
        series.backdropUrl = c.backdrop;
        // Both numbers are positions from 0: (1, 2) is season 2, episode 3. The texts are
        // percent-encoded, so the middle dot in the subtitle becomes %C2%B7, its two UTF-8 bytes.
        EXPECT_EQ(SeriesDetailScreen::playLocation(series, 1, 2),
                  QString("/player?url=http%3A%2F%2Fh%2Fseries%2Fu%2Fp%2F23.mp4&title=Part%203"
                          "&type=episode&contentId=203") +
                      c.posterPart +
                      "&key=series%3A5&ctitle=Ten%20Parts&sub=S2%20E3%20%C2%B7%20Part%203"
                      "&season=2&episode=3");
    }
    // Ten episodes have positions 0 to 9, so 10 is the first one past the end and gives an empty
    // location.
    EXPECT_EQ(SeriesDetailScreen::playLocation(series, 1, 10), "") << "no such episode";
    // The way back from a content id to positions: 203 gives the same (1, 2) as above, and an id
    // the series does not hold gives no value.
    EXPECT_EQ(SeriesDetailScreen::resumePoint(series, "203"), std::make_pair(1, 2));
    EXPECT_FALSE(SeriesDetailScreen::resumePoint(series, "999"));
}

// The series being watched opens on its season, with "Resume S2 E3" and the
// episode marked; resuming plays that episode with its season queued.
TEST_F(SeriesScreensTest, ResumesTheEpisodeBeingWatched)
{
    // Opened before any progress is saved: it shows the empty label and supplies the parsed series
    // from which the episode is picked.
    const auto fresh = openSeries("500");
    ASSERT_TRUE(fresh->found());
    EXPECT_EQ(fresh->resumeLabel(), "");
    ASSERT_GE(fresh->seasonChips().size(), 1);
    // This is a copy, and `watched` below refers into it, so the reference holds whatever the
    // screen does with its own series.
    const SeriesDetail series = *fresh->series();
    // The last episode of the last season is taken, so with more than one season the screen can't
    // pass by merely opening on the first.
    const int season = int(series.seasons.size()) - 1;
    const int episode = int(series.seasons[season].episodes.size()) - 1;
    const Episode& watched = series.seasons[season].episodes[episode];
    // The entry names the episode by its id and the series by "series:500", the key it is removed
    // by further down. Its text "S? E?" must not turn up in the label, which is built from the
    // season's and the episode's numbers.
    store->saveProgress({watched.id, 1200, std::nullopt, "series:500", ContentKind::Series, 300,
                         watched.streamUrl, "S? E?", series.title});

    const auto detail = openSeries("500");
    EXPECT_EQ(detail->selectedSeason(), season);
    EXPECT_EQ(detail->resumeLabel(),
              QString("Resume S%1 E%2").arg(series.seasons[season].number).arg(watched.episodeNum));
    const auto marked = detail->episodes()->index(episode);
    EXPECT_TRUE(detail->episodes()->data(marked, EpisodeListModel::ResumeRole).toBool());
    // Leaves the watched season first (if there are several), so resume() has to find the episode
    // from the progress and not from the selected chip.
    detail->selectSeason(0);
    detail->resume();
    ASSERT_FALSE(pushed.isEmpty());
    EXPECT_EQ(pushed.last(), SeriesDetailScreen::playLocation(series, season, episode));
    EXPECT_EQ(PlayQueue::instance()->items().size(), series.seasons[season].episodes.size());

    // Removed from Continue Watching (from its row), the mark goes.
    store->removeWatching("series:500");
    // The same screen is asked again without a reload, so the label has to follow the store.
    EXPECT_EQ(detail->resumeLabel(), "");
}

// Two failures that must stay apart: a series the provider doesn't know offers no retry, while an
// error answer does, and the retry then loads the series.
TEST_F(SeriesScreensTest, UnknownSeriesIsNotFound)
{
    const auto detail = openSeries("999999");
    EXPECT_FALSE(detail->loading());
    EXPECT_FALSE(detail->found());
    EXPECT_TRUE(detail->seasonChips().isEmpty());
    EXPECT_EQ(detail->failure(), "Series not found");
    EXPECT_FALSE(detail->canRetry());

    // The fault stays in force until cleared, so it is lifted before retry(); otherwise the second
    // load would get the 503 again.
    peers->faults().set("/player_api.php?action=get_series_info", "status:503");
    const auto failed = openSeries("500");
    EXPECT_FALSE(failed->found());
    EXPECT_EQ(failed->failure(), "The provider answered with an error");
    ASSERT_TRUE(failed->canRetry());
    peers->faults().clear();
    failed->retry();
    // retry() isn't awaited here, so the end of the load is seen through loading().
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed->loading(); }, 5000));
    EXPECT_TRUE(failed->found());
}

TEST_F(SeriesScreensTest, HomeLeavesOutAdultCategoriesOnlyWhenAsked)
{
    peers->faults().setAnswer(
        "/player_api.php?action=get_series_categories", 200,
        R"([{"category_id":"1","category_name":"Drama"},{"category_id":"9","category_name":"XXX Adult"}])");
    for (const bool hide : {false, true}) {
        // Without this the second round could be filled from what the first one cached. The
        // preference is set before the load as well, since the rows are counted right after it.
        ContentCache::instance()->clear();
        store->prefs()->set("hideAdult", hide);
        SeriesHomeScreen home;
        home.setServices(services());
        test::await(home.loadData());
        EXPECT_FALSE(home.loading());
        // Two categories arrive, "Drama" and "XXX Adult"; with hideAdult on, one row is left.
        EXPECT_EQ(home.categories()->rowCount(), hide ? 1 : 2) << hide;
    }
}

} // namespace
