#include "catalogue.h"
#include "core/net/errors.h"
#include "core/net/http_client.h"
#include "core/services/content_cache.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "faults.h"
#include "support/await.h"
#include "support/peers_fixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// The provider client against the stand-in panel. Mapping cases make the
// panel answer one exact body for one action.
class XtreamServiceTest : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    XtreamService* service = XtreamService::instance();
    XtreamSession* session = XtreamSession::instance();
    QString base = QString::fromStdString(peers->baseUrl());

    void SetUp() override
    {
        session->clear();
        session->configure(base, "demo", "demo");
        service->setTimeouts(XtreamService::kConnectTimeout, XtreamService::kReceiveTimeout);
    }
    void answer(const std::string& action, const std::string& body, int status = 200)
    {
        peers->faults().setAnswer("/player_api.php?action=" + action, status, body);
    }
    template <typename T> T run(QCoro::Task<T>&& task) { return test::await(std::move(task)); }
};

TEST_F(XtreamServiceTest, CategoriesTakeTheTextFormOfTheirValues)
{
    answer("get_live_categories",
           R"([{"category_id":12,"category_name":"News"},{"category_id":"7","category_name":3},
               {"category_id":null,"category_name":"X"}])");
    EXPECT_EQ(run(service->getLiveCategories()),
              (QList<Category>{{"12", "News"}, {"7", "3"}, {"null", "X"}}));

    answer("get_vod_categories", "   \n");
    EXPECT_TRUE(run(service->getVodCategories()).isEmpty());

    answer("get_series_categories", R"({"error":"not allowed"})");
    EXPECT_THROW(run(service->getSeriesCategories()), FormatError);
    answer("get_series_categories", R"([{"category_id":1,"category_name":"A"}, 5])");
    EXPECT_THROW(run(service->getSeriesCategories()), FormatError);
}

TEST_F(XtreamServiceTest, CachedCategoriesAskOnceUntilCleared)
{
    ContentCache::instance()->clear();
    const auto asked = [&] {
        int n = 0;
        for (const auto& request : peers->requests()) {
            const auto action = request.query.find("action");
            n += action != request.query.end() && action->second == "get_vod_categories";
        }
        return n;
    };
    answer("get_vod_categories", R"([{"category_id":1,"category_name":"Films"}])");
    const QList<Category> first = run(service->cachedCategories(ContentKind::Movie));
    EXPECT_EQ(first, (QList<Category>{{"1", "Films"}}));
    EXPECT_EQ(run(service->cachedCategories(ContentKind::Movie)), first)
        << "the kept list is not emptied";
    EXPECT_EQ(asked(), 1);

    ContentCache::instance()->clear();
    EXPECT_EQ(run(service->cachedCategories(ContentKind::Movie)), first);
    EXPECT_EQ(asked(), 2) << "after clear the list is fetched again";
    EXPECT_FALSE(ContentCache::instance()->categories(ContentKind::Channel).has_value());
}

// A sign-out while a list is on its way: the stream URLs still name the
// account the request was sent for, never "null".
TEST_F(XtreamServiceTest, StreamUrlsNameTheAccountOfTheRequest)
{
    const QString liveCategory = run(service->getLiveCategories()).first().id;
    const QString vodCategory = run(service->getVodCategories()).first().id;
    peers->faults().set("/player_api.php?action=get_live_streams", "delay:300");
    peers->faults().set("/player_api.php?action=get_vod_streams", "delay:300");
    auto channels = service->getLiveStreams(liveCategory);
    auto movies = service->getVodStreams(vodCategory);
    QTest::qWait(100);
    session->clear();
    const QList<Channel> live = run(std::move(channels));
    const QList<ContentItem> vod = run(std::move(movies));
    ASSERT_FALSE(live.isEmpty());
    ASSERT_FALSE(vod.isEmpty());
    EXPECT_TRUE(live.first().streamUrl.startsWith(base + "/live/demo/demo/"))
        << live.first().streamUrl.toStdString();
    EXPECT_TRUE(vod.first().streamUrl.startsWith(base + "/movie/demo/demo/"))
        << vod.first().streamUrl.toStdString();
}

TEST_F(XtreamServiceTest, ChannelsMapEveryFieldWithItsFallback)
{
    const QString live = base + "/live/demo/demo/";
    struct Case
    {
        const char* element;
        Channel expected;
    } cases[] = {
        {R"({"stream_id":1234,"name":"  News HD ","stream_icon":"http://i/l.png",
             "epg_channel_id":"news.uk","tv_archive":1,"tv_archive_duration":"3"})",
         {"1234", "News HD", live + "1234.ts", "http://i/l.png", "news.uk", true, 3}},
        {R"({"stream_id":"55","name":null,"stream_icon":"","tv_archive":"1",
             "tv_archive_duration":"3"})",
         {"55", "", live + "55.ts", std::nullopt, std::nullopt, true, 3}},
        {R"({"stream_id":56,"tv_archive":"0","tv_archive_duration":"3"})",
         {"56", "", live + "56.ts", std::nullopt, std::nullopt, false, 0}},
        {R"({"stream_id":7,"stream_icon":"/img/7.png","epg_channel_id":42,"tv_archive":0})",
         {"7", "", live + "7.ts", std::nullopt, "42", false}},
        {R"({"stream_id":8,"name":"Eight","epg_channel_id":null,"tv_archive":1.0,
             "tv_archive_duration":14})",
         {"8", "Eight", live + "8.ts", std::nullopt, std::nullopt, true, 14}},
        {R"({"stream_id":9,"name":"Nine","tv_archive":1,"tv_archive_duration":"a week"})",
         {"9", "Nine", live + "9.ts", std::nullopt, std::nullopt, true, 0}},
    };
    std::string body = "[";
    for (const Case& c : cases)
        body += std::string(c.element) + (&c == &cases[std::size(cases) - 1] ? "]" : ",");
    answer("get_live_streams", body);
    const QList<Channel> channels = run(service->getLiveStreams("1"));
    ASSERT_EQ(channels.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(channels[i], cases[i].expected) << cases[i].element;

    answer("get_live_streams", R"([{"name":"no id"}])");
    EXPECT_THROW(run(service->getLiveStreams("1")), FormatError);

    // How far back catch-up reaches: its own length, never over a week, and a
    // week when the panel does not say.
    const QDateTime now(QDate(2026, 12, 15), QTime(20, 0));
    EXPECT_EQ(channels[0].archiveStart(now), now.addDays(-3));
    EXPECT_EQ(channels[2].archiveStart(now), std::nullopt);
    EXPECT_EQ(channels[4].archiveStart(now), now.addDays(-7));
    EXPECT_EQ(channels[5].archiveStart(now), now.addDays(-7));
}

TEST_F(XtreamServiceTest, MoviesMapEveryFieldWithItsFallback)
{
    answer("get_vod_streams",
           R"([{"stream_id":10,"name":" Dune ","stream_icon":"https://p/10.jpg","rating":"7.4",
                "container_extension":"mkv"},
               {"stream_id":"11","rating":8,"stream_icon":"poster.jpg"},
               {"stream_id":12,"rating":"","container_extension":null},
               {"stream_id":13,"rating":"N/A"},
               {"stream_id":14,"rating":0.0},{"stream_id":15,"rating":"0"}])");
    const QString movie = base + "/movie/demo/demo/";
    const QList<ContentItem> items = run(service->getVodStreams("5"));
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0].title, "Dune");
    EXPECT_EQ(items[0].streamUrl, movie + "10.mkv");
    EXPECT_EQ(items[0].posterUrl, "https://p/10.jpg");
    EXPECT_EQ(items[0].backdropUrl, items[0].posterUrl);
    EXPECT_EQ(items[0].rating, 7.4);
    EXPECT_EQ(items[1].streamUrl, movie + "11.mp4");
    EXPECT_EQ(items[1].rating, 8.0);
    EXPECT_EQ(items[1].posterUrl, std::nullopt);
    EXPECT_EQ(items[2].streamUrl, movie + "12.mp4");
    EXPECT_EQ(items[2].rating, std::nullopt);
    EXPECT_EQ(items[3].rating, std::nullopt);
    // Panels write 0 where their metadata had no rating.
    EXPECT_EQ(items[4].rating, std::nullopt);
    EXPECT_EQ(items[5].rating, std::nullopt);
    EXPECT_FALSE(items[0].plot || items[0].year || items[0].durationMins || items[0].genres);
}

TEST_F(XtreamServiceTest, LongListsAreCutAtOneHundredThousand)
{
    std::string body = "[";
    for (int i = 0; i < 100005; ++i)
        body += (i ? ",{\"series_id\":" : "{\"series_id\":") + std::to_string(i) + "}";
    body += "]";
    answer("get_series", body);
    const auto items = run(service->getSeriesList("1"));
    EXPECT_EQ(items.size(), 100000);
    EXPECT_EQ(items.last().id, "99999");
}

TEST_F(XtreamServiceTest, SeriesMapGenresAndBackdrops)
{
    answer("get_series",
           R"([{"series_id":1,"name":"A","cover":"http://c/1.jpg","genre":"Drama, Crime / Thriller",
                "backdrop_path":[]},
               {"series_id":2,"cover":"http://c/2.jpg","genre":"","backdrop_path":["b/2.jpg"]},
               {"series_id":3,"genre":"Comedy,,Family"}])");
    const auto items = run(service->getSeriesList("3"));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].genres, (QStringList{"Drama", "Crime", "Thriller"}));
    EXPECT_EQ(items[0].backdropUrl, "http://c/1.jpg");
    EXPECT_EQ(items[0].streamUrl, "");
    EXPECT_EQ(items[1].genres, std::nullopt);
    EXPECT_EQ(items[1].backdropUrl, "b/2.jpg");
    EXPECT_EQ(items[2].genres, (QStringList{"Comedy", "", "Family"}));
    EXPECT_EQ(items[2].posterUrl, std::nullopt);
}

TEST_F(XtreamServiceTest, MovieDetailFallbacks)
{
    answer("get_vod_info", R"({"info":{"name":" Heat ","cover_big":"covers/9.jpg",
        "releasedate":"2019-05-12","episode_run_time":"170","genre":"Crime","rating":7,
        "description":"A heist.","backdrop_path":["http://b/9.jpg"]}})");
    const ContentItem movie = run(service->getVodDetail("9"));
    EXPECT_EQ(movie.id, "9");
    EXPECT_EQ(movie.title, "Heat");
    EXPECT_EQ(movie.streamUrl, base + "/movie/demo/demo/9.mp4");
    EXPECT_EQ(movie.posterUrl, "covers/9.jpg");
    EXPECT_EQ(movie.backdropUrl, "http://b/9.jpg");
    EXPECT_EQ(movie.plot, "A heist.");
    EXPECT_EQ(movie.year, 2019);
    EXPECT_EQ(movie.durationMins, 170);
    EXPECT_EQ(movie.rating, 7.0);

    answer("get_vod_info", R"json({"info":{"releasedate":"2019/05/12"},
        "movie_data":{"stream_id":90,"name":"Heat (1995)","container_extension":"mkv"}})json");
    const ContentItem other = run(service->getVodDetail("9"));
    EXPECT_EQ(other.year, std::nullopt);
    EXPECT_EQ(other.title, "Heat (1995)");
    EXPECT_EQ(other.streamUrl, base + "/movie/demo/demo/90.mkv");
    EXPECT_EQ(other.plot, "");

    // What panels answer for an id they do not have.
    answer("get_vod_info", R"({"info":[],"movie_data":[]})");
    EXPECT_THROW(run(service->getVodDetail("9")), NotFoundError);
    answer("get_vod_info", R"({"info":[1],"movie_data":[]})");
    EXPECT_THROW(run(service->getVodDetail("9")), FormatError);
}

// The running time: "episode_run_time" when the panel's metadata had one,
// else the file's own length. Release dates and backdrops in every spelling
// panels use.
TEST_F(XtreamServiceTest, MovieDetailReadsRealPanelShapes)
{
    const struct
    {
        const char* info;
        std::optional<int> minutes, year;
        std::optional<QString> backdrop;
    } cases[] = {
        {R"("episode_run_time":"104","duration_secs":6000)", 104, {}, {}},
        {R"("episode_run_time":0,"duration_secs":6299,"duration":"01:44:59")", 104, {}, {}},
        {R"("episode_run_time":"","duration_secs":"5400")", 90, {}, {}},
        {R"("duration_secs":0,"duration":"01:44:59")", 104, {}, {}},
        {R"("duration":"44:59")", 44, {}, {}},
        {R"("episode_run_time":0,"duration_secs":0,"duration":"00:00:00")", {}, {}, {}},
        {R"("duration":"soon")", {}, {}, {}},
        {R"("release_date":"2019-05-12")", {}, 2019, {}},
        {R"("releaseDate":"2001-01-01","backdrop_path":null)", {}, 2001, {}},
        {R"("releasedate":"1999","release_date":"2019-05-12")", {}, 1999, {}},
        {R"("backdrop_path":"http://b/1.jpg")", {}, {}, "http://b/1.jpg"},
        {R"("backdrop_path":["http://b/2.jpg","http://b/3.jpg"])", {}, {}, "http://b/2.jpg"},
        {R"("backdrop_path":[])", {}, {}, {}},
        {R"("backdrop_path":"")", {}, {}, {}},
    };
    for (const auto& c : cases) {
        answer("get_vod_info", std::string(R"({"info":{"name":"M",)") + c.info + "}}");
        const ContentItem movie = run(service->getVodDetail("9"));
        EXPECT_EQ(movie.durationMins, c.minutes) << c.info;
        EXPECT_EQ(movie.year, c.year) << c.info;
        EXPECT_EQ(movie.backdropUrl, c.backdrop) << c.info;
    }
}

// Panels build "episodes" as episodes[season][] = …; with seasons 0, 1, …
// their JSON encoder writes a list of lists.
TEST_F(XtreamServiceTest, SeriesWithSpecialsComeAsAListOfSeasons)
{
    answer("get_series_info", R"({"info":{"name":"Show","rating":"0"},"episodes":[
        [{"id":"1","episode_num":1,"title":"Special","season":0}],
        [{"id":"11","episode_num":1,"season":1,
          "info":{"episode_run_time":0,"duration_secs":2759}},
         {"id":"12","episode_num":2,"season":"1","info":{"duration":"00:30:00"}}],
        null,
        [{"id":"31","episode_num":1,"info":[]},{"id":"22","episode_num":2,"season":2}]]})");
    const SeriesDetail detail = run(service->getSeriesDetail("5"));
    QList<std::pair<int, QStringList>> seasons;
    for (const SeasonDetail& season : detail.seasons) {
        QStringList ids;
        for (const Episode& episode : season.episodes)
            ids.append(episode.id);
        seasons.append({season.number, ids});
    }
    // An episode's own "season" wins over its place in the list.
    EXPECT_EQ(seasons, (QList<std::pair<int, QStringList>>{
                           {0, {"1"}}, {1, {"11", "12"}}, {2, {"22"}}, {3, {"31"}}}));
    EXPECT_EQ(detail.seasonCount, 4);
    EXPECT_EQ(detail.rating, std::nullopt);
    EXPECT_EQ(detail.seasons[1].episodes[0].durationMins, 45);
    EXPECT_EQ(detail.seasons[1].episodes[1].durationMins, 30);
    EXPECT_EQ(detail.seasons[0].episodes[0].durationMins, std::nullopt);

    for (const char* empty : {R"({"info":{"name":"Show"},"episodes":[]})",
                              R"({"info":{"name":"Show"},"episodes":[[],null]})"}) {
        answer("get_series_info", empty);
        EXPECT_EQ(run(service->getSeriesDetail("5")).seasonCount, 0) << empty;
    }
    answer("get_series_info", R"({"info":{"name":"Show"},"episodes":[[{"title":"no id"}]]})");
    EXPECT_THROW(run(service->getSeriesDetail("5")), FormatError);
    answer("get_series_info", R"({"info":{"name":"Show"},"episodes":[{"id":1}]})");
    EXPECT_THROW(run(service->getSeriesDetail("5")), FormatError);
}

// What panels answer for a series id they do not have: an "info" of nulls.
TEST_F(XtreamServiceTest, AnUnknownSeriesIsNotFound)
{
    for (const char* unknown :
         {R"({"seasons":[],"info":{"name":null,"cover":null,"plot":null,"cast":null,
              "rating":null,"backdrop_path":null},"episodes":[]})",
          R"({"info":[],"episodes":[]})", R"({"info":{"name":"  "}})", "[]", ""}) {
        answer("get_series_info", unknown);
        EXPECT_THROW(run(service->getSeriesDetail("404")), NotFoundError) << unknown;
    }
    // A series with episodes but no name is still a series.
    answer("get_series_info", R"({"info":{"name":null},"episodes":{"1":[{"id":7}]}})");
    EXPECT_EQ(run(service->getSeriesDetail("7")).seasonCount, 1);
}

TEST_F(XtreamServiceTest, SeriesDetailSortsSeasonsAndMapsEpisodes)
{
    answer("get_series_info",
           R"({"info":{"name":"Show","cover":"http://c.jpg","releasedate":"2010-01-01"},
        "episodes":{
          "10":[{"id":"1001","episode_num":"1","title":" Finale ","container_extension":"mkv",
                 "info":{"duration_secs":2759,"movie_image":"http://s.jpg","plot":"End."}}],
          "2":[{"id":201,"info":{"duration_secs":"00:45:10"}}],
          "1":[{"id":"101","episode_num":"x","info":null}],
          "special":null}})");
    const SeriesDetail detail = run(service->getSeriesDetail("77"));
    EXPECT_EQ(detail.seriesId, "77");
    EXPECT_EQ(detail.year, 2010);
    ASSERT_EQ(detail.seasonCount, 4);
    QList<int> numbers;
    for (const auto& season : detail.seasons)
        numbers.append(season.number);
    EXPECT_EQ(numbers, (QList<int>{0, 1, 2, 10}));
    EXPECT_TRUE(detail.seasons[0].episodes.isEmpty());
    const Episode& first = detail.seasons[1].episodes.at(0);
    EXPECT_EQ(first.title, "Episode");
    EXPECT_EQ(first.episodeNum, 0);
    EXPECT_EQ(first.durationMins, std::nullopt);
    EXPECT_EQ(first.streamUrl, base + "/series/demo/demo/101.mp4");
    EXPECT_EQ(detail.seasons[2].episodes.at(0).durationMins, std::nullopt);
    const Episode& finale = detail.seasons[3].episodes.at(0);
    EXPECT_EQ(finale.title, "Finale");
    EXPECT_EQ(finale.durationMins, 45);
    EXPECT_EQ(finale.imageUrl, "http://s.jpg");
    EXPECT_EQ(finale.streamUrl, base + "/series/demo/demo/1001.mkv");

    for (const char* broken : {R"({"episodes":{"1":{"id":1}}})", R"({"episodes":{"1":[3]}})",
                               R"({"episodes":{"1":[{"title":"no id"}]}})",
                               R"({"episodes":{"1":[{"id":1,"info":[1]}]}})"}) {
        answer("get_series_info", broken);
        EXPECT_THROW(run(service->getSeriesDetail("1")), FormatError) << broken;
    }
    answer("get_series_info", R"({"info":{"name":"Empty"}})");
    EXPECT_EQ(run(service->getSeriesDetail("1")).seasonCount, 0);
}

std::string listing(qint64 start, qint64 stop, const std::string& title)
{
    return R"({"title":")" + title + R"(","description":"RGVzYw==","start_timestamp":")" +
           std::to_string(start) + R"(","stop_timestamp":)" + std::to_string(stop) + "}";
}

TEST_F(XtreamServiceTest, ShortEpgFallsBackSortsFiltersAndCuts)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const qint64 t = now.toSecsSinceEpoch();
    // The full table is empty, so the short listing is asked for, with limit 40.
    answer("get_simple_data_table", R"({"epg_listings":[]})");
    std::string upcoming = R"({"epg_listings":[)";
    for (int i = 49; i >= 0; --i)
        upcoming += listing(t + i * 600, t + i * 600 + 600, "TmV3cw==") + (i ? "," : "");
    upcoming += "]}";
    answer("get_short_epg", upcoming);
    peers->clearRequests();
    const auto entries = run(service->getShortEpg("1000", now));
    ASSERT_EQ(entries.size(), 40);
    EXPECT_EQ(entries.first().start, now);
    EXPECT_EQ(entries.first().title, "News");
    EXPECT_EQ(entries.first().description, "Desc");
    const auto requests = peers->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].query.find("limit")->second, "40");

    // Only finished programmes: all of them, earliest first; raw text where
    // the title is not Base64; 1970 where the time is not a number.
    answer("get_simple_data_table", R"({"epg_listings":[)" +
                                        listing(t - 7200, t - 3600, "Plain title!") + "," +
                                        listing(t - 9000, t - 7200, "SGVsbG8") +
                                        R"(,{"title":"4pyT","start_timestamp":"soon"}]})");
    peers->clearRequests();
    const auto finished = run(service->getShortEpg("1000", now));
    EXPECT_EQ(peers->requests().size(), 1u);
    ASSERT_EQ(finished.size(), 3);
    EXPECT_EQ(finished[0].start, QDateTime::fromSecsSinceEpoch(0));
    EXPECT_EQ(finished[0].title, QString::fromUtf8("\u2713"));
    EXPECT_EQ(finished[1].title, "SGVsbG8");
    EXPECT_EQ(finished[2].title, "Plain title!");

    // A channel with catch-up: what ended since its archive's start, then 40 to come.
    std::string table = R"({"epg_listings":[)";
    for (int hour = -48; hour < 48; ++hour)
        table += listing(t + hour * 3600, t + hour * 3600 + 3600, "QXJjaGl2ZQ==") +
                 (hour < 47 ? "," : "");
    answer("get_simple_data_table", table + "]}");
    const auto archived = run(service->getShortEpg("1000", now, now.addDays(-1)));
    ASSERT_EQ(archived.size(), 24 + 40);
    EXPECT_EQ(archived.first().start, now.addDays(-1));
    EXPECT_EQ(archived[24].start, now);
    EXPECT_EQ(run(service->getShortEpg("1000", now)).first().start, now) << "without: none ended";

    answer("get_simple_data_table", R"({"epg_listings":[{"start_timestamp":"9000000000000"}]})");
    EXPECT_THROW(run(service->getShortEpg("1000", now)), FormatError);
    answer("get_simple_data_table", R"({"epg_listings":{"a":1}})");
    EXPECT_THROW(run(service->getShortEpg("1000", now)), FormatError);
}

TEST_F(XtreamServiceTest, AuthenticateTruthTable)
{
    struct Case
    {
        const char* body;
        bool result;
    } cases[] = {
        {R"({"user_info":{"auth":1,"status":"Active"}})", true},
        {R"({"user_info":{"auth":1,"status":"BaNnEd"}})", false},
        {R"({"user_info":{"auth":1,"status":"disabled"}})", false},
        {R"({"user_info":{"auth":1,"status":"Expired"}})", true},
        {R"({"user_info":{"auth":"1","status":"Active"}})", false},
        {R"({"user_info":{"auth":0}})", false},
        {R"({"user_info":[]})", false},
        {R"([1,2])", false},
        {"", false},
    };
    for (const Case& c : cases) {
        peers->faults().setAnswer("/player_api.php", 200, c.body);
        EXPECT_EQ(run(service->authenticate(base, "demo", "demo")).accepted, c.result) << c.body;
    }
}

TEST_F(XtreamServiceTest, AuthenticateRecordsTheAccount)
{
    peers->faults().setAnswer("/player_api.php", 200,
                              R"({"user_info":{"auth":1,"status":"Active","exp_date":"1800000000",
                                  "max_connections":"3","active_cons":1,"is_trial":"1"}})");
    session->clear();
    const auto first = run(service->authenticate(" " + base + "// ", " demo ", "demo"));
    ASSERT_TRUE(first.accepted);
    EXPECT_EQ(first.account.baseUrl, base);
    EXPECT_EQ(first.account.username, "demo");
    EXPECT_EQ(first.account.expiresAt, QDateTime::fromSecsSinceEpoch(1800000000));
    EXPECT_EQ(first.account.maxConnections, 3);
    EXPECT_EQ(first.account.activeConnections, 1);
    EXPECT_TRUE(first.account.isTrial);
    EXPECT_EQ(session->baseUrl, std::nullopt) << "checking an account leaves the session alone";

    peers->faults().setAnswer("/player_api.php", 200,
                              R"({"user_info":{"auth":1,"status":"Active","exp_date":1800000000,
                                  "is_trial":1,"max_connections":null}})");
    const auto second = run(service->authenticate(base, "demo", "demo"));
    ASSERT_TRUE(second.accepted);
    EXPECT_EQ(second.account.expiresAt, QDateTime::fromSecsSinceEpoch(1800000000));
    EXPECT_EQ(second.account.maxConnections, std::nullopt);
    EXPECT_TRUE(second.account.isTrial);

    peers->faults().setAnswer("/player_api.php", 200,
                              R"({"user_info":{"auth":1,"status":"Active","exp_date":null}})");
    const auto third = run(service->authenticate(base, "demo", "demo"));
    ASSERT_TRUE(third.accepted);
    EXPECT_EQ(third.account.expiresAt, std::nullopt);
    EXPECT_FALSE(third.account.isTrial);
}

TEST_F(XtreamServiceTest, RealPanelAccounts)
{
    const auto demo = run(service->authenticate(base, "demo", "demo"));
    EXPECT_TRUE(demo.accepted);
    EXPECT_EQ(demo.account.status, "Active");
    EXPECT_FALSE(run(service->authenticate(base, "demo", "wrong")).accepted);
    const auto banned = run(service->authenticate(base, "banned", "banned"));
    EXPECT_FALSE(banned.accepted);
    EXPECT_EQ(banned.account.status, "Banned");
    EXPECT_TRUE(run(service->authenticate(base, "expired", "expired")).accepted);
    // A password with characters that mean something in a query still works.
    EXPECT_FALSE(run(service->authenticate(base, "demo", "de+mo&x=1")).accepted);
    const auto last = peers->requests().back();
    EXPECT_EQ(last.headers.at("user-agent"), "VelmoraTV/1.7.7");
    EXPECT_EQ(last.query.find("username")->second, "demo");
    EXPECT_EQ(last.query.count("x"), 0u);
}

TEST_F(XtreamServiceTest, WholeCatalogueFromTheGeneratedPanel)
{
    const auto movies = run(service->getVodStreams(""));
    EXPECT_EQ(size_t(movies.size()), peers->catalogue().movies().size());
    for (const ContentItem& movie : movies)
        ASSERT_TRUE(movie.streamUrl.startsWith(base + "/movie/demo/demo/" + movie.id + "."));
    const auto channels = run(service->getLiveStreams("1"));
    EXPECT_EQ(channels.size(), 8);
}

TEST_F(XtreamServiceTest, FailureClasses)
{
    // 4xx answers are decoded like any other; 5xx are request errors.
    peers->faults().setAnswer("/player_api.php", 404, R"({"error":"no such user"})");
    const auto decoded = run(service->call({}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->at("error"), "no such user");

    peers->faults().set("/player_api.php", "status:503");
    try {
        run(service->call({}));
        FAIL() << "a 503 must fail";
    } catch (const RequestError& error) {
        EXPECT_EQ(error.kind(), RequestError::Kind::Status);
        EXPECT_EQ(error.status(), 503);
        EXPECT_FALSE(error.message().contains("demo")) << error.message().toStdString();
    }

    peers->faults().set("/player_api.php", "notjson");
    EXPECT_THROW(run(service->call({})), FormatError);

    // An answer cut off mid-body is a broken connection, not an unreadable answer.
    peers->faults().set("/player_api.php?action=get_live_categories", "truncate");
    try {
        run(service->getLiveCategories());
        FAIL() << "a cut-off answer must fail";
    } catch (const RequestError& error) {
        EXPECT_EQ(error.kind(), RequestError::Kind::Connection);
    }

    peers->faults().set("/player_api.php", "empty");
    EXPECT_EQ(run(service->call({})), std::nullopt);

    peers->faults().set("/player_api.php", "hang");
    service->setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(300));
    QElapsedTimer clock;
    clock.start();
    try {
        run(service->call({}));
        FAIL() << "a silent server must time out";
    } catch (const RequestError& error) {
        EXPECT_EQ(error.kind(), RequestError::Kind::Timeout);
    }
    EXPECT_LT(clock.elapsed(), 4000);
}

// No answer is read past the client's bound, as sent or once inflated, and
// none nested past any real answer is built.
TEST_F(XtreamServiceTest, HostileAnswersFailWithTheirOwnError)
{
    peers->faults().set("/player_api.php", "gzipbomb:300");
    try {
        run(service->authenticate(base, "demo", "demo"));
        FAIL() << "an answer that inflates past the bound must fail";
    } catch (const RequestError& error) {
        EXPECT_EQ(error.kind(), RequestError::Kind::TooLarge);
        EXPECT_EQ(error.message(), "The provider sent more than 256 MB.");
    }
    peers->faults().clear();

    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    answer("get_live_categories", R"([{"category_id":"1","category_name":)" + deep + "}]");
    try {
        run(service->getLiveCategories());
        FAIL() << "an answer nested 100,000 deep must be refused";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), "The server's answer could not be read.");
    }

    // An endless body, and one that announces too much, stop at the bound.
    peers->faults().set("/endless", "endless");
    HttpClient small(HttpClient::Options{1s, 5s, {}, successStatus, 1 << 20});
    for (const char* path : {"/endless", "/images/logo/1001.png"}) {
        HttpRequest request{"GET", QUrl(base + path), {}, {}, {}, {}, {}};
        request.maxBodyBytes = std::string_view(path) == "/endless" ? 0 : 100;
        try {
            run(small.send(std::move(request)));
            FAIL() << path;
        } catch (const RequestError& error) {
            EXPECT_EQ(error.kind(), RequestError::Kind::TooLarge) << path;
            EXPECT_EQ(error.message(), "The server sent more than 1 MB.") << path;
        }
    }
}

TEST_F(XtreamServiceTest, NoServerIsAConnectionError)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    session->configure(QStringLiteral("http://127.0.0.1:%1").arg(port), "demo", "demo");
    try {
        run(service->getLiveCategories());
        FAIL() << "nothing listens there";
    } catch (const RequestError& error) {
        EXPECT_EQ(error.kind(), RequestError::Kind::Connection);
        EXPECT_FALSE(error.message().contains("127.0.0.1"));
    }
}

// Parts go into the path as they are, but for what would end a segment:
// a password with "/", "?", "#", "%" or a space must still reach the panel
// whole (it decodes the path).
TEST(XtreamSession, UrlBuildersJoinPartsAsTheyAre)
{
    XtreamSession session;
    session.configure("  http://host:8080//  ", " user ", "pa/ss word");
    EXPECT_EQ(session.baseUrl, "http://host:8080");
    EXPECT_EQ(session.username, "user");
    EXPECT_EQ(session.liveUrl("1234"), "http://host:8080/live/user/pa%2Fss%20word/1234.ts");
    EXPECT_EQ(session.movieUrl("5", "mkv"), "http://host:8080/movie/user/pa%2Fss%20word/5.mkv");
    EXPECT_EQ(session.episodeUrl("9", "mp4"), "http://host:8080/series/user/pa%2Fss%20word/9.mp4");
    const QDateTime start(QDate(2024, 3, 5), QTime(20, 0));
    EXPECT_EQ(session.timeshiftUrl("77", start, 90),
              "http://host:8080/streaming/timeshift.php?username=user&password=pa%2Fss%20word"
              "&stream=77&start=2024-03-05:20-00&duration=90");

    session.configure("http://host:8080", "us er", "a?b#c%d!");
    const QString movie = session.movieUrl("5", "mkv");
    EXPECT_EQ(movie, "http://host:8080/movie/us%20er/a%3Fb%23c%25d!/5.mkv");
    const QUrl parsed(movie, QUrl::StrictMode);
    EXPECT_TRUE(parsed.isValid());
    EXPECT_EQ(parsed.query(), "") << "nothing of the password reads as a query";
    EXPECT_EQ(parsed.fragment(), "");
    EXPECT_EQ(parsed.path(QUrl::FullyDecoded), "/movie/us er/a?b#c%d!/5.mkv");
    EXPECT_EQ(XtreamSession::withoutAccount(movie), "movie/5.mkv");
    EXPECT_EQ(session.withAccount("movie/5.mkv"), movie);
    session.clear();
    EXPECT_EQ(session.baseUrl, std::nullopt);
}

// The kept form of an address (progress, the cloud library) must lose the
// account whatever the panel put in a title's id or file extension, and give
// the same address back.
TEST(XtreamSession, BrokenIdsCannotMoveTheAccountIntoTheKeptForm)
{
    XtreamSession session;
    session.configure("http://host:8080", "user", "pass");
    const struct
    {
        QString id, ext, file;
    } cases[] = {
        {"5", "mkv", "5.mkv"},
        {"50012", "m/v", "50012.m%2Fv"},
        {"7/8", "mp4", "7%2F8.mp4"},
        {"9\n", "ts", "9%0A.ts"},
        {"1?x=2#y", "mkv", "1%3Fx=2%23y.mkv"},
        {"100%", "mkv", "100%25.mkv"},
        {"é 1", "mkv", "é%201.mkv"}, // a raw space would end the request line's path
    };
    for (const auto& c : cases) {
        const QString url = session.movieUrl(c.id, c.ext);
        EXPECT_EQ(url, "http://host:8080/movie/user/pass/" + c.file) << c.id.toStdString();
        const QString kept = XtreamSession::withoutAccount(url);
        EXPECT_EQ(kept, "movie/" + c.file);
        EXPECT_EQ(session.withAccount(kept), url);
    }
}

// A server behind a proxy has a path of its own: its addresses lose the
// account all the same, in the store and in the cloud library.
TEST(XtreamSession, APathPrefixedServerKeepsNoPassword)
{
    XtreamSession session;
    session.configure("http://provider.example:8080/xc", "viewer", "Zq8vT3xK");
    const struct
    {
        QString url, kept;
    } cases[] = {
        {session.movieUrl("42", "mp4"), "movie/42.mp4"},
        {session.episodeUrl("7", "mkv"), "series/7.mkv"},
        {session.liveUrl("1001"), "live/1001.ts"},
        {"http://other.example/a/b/live/u/p/9.ts", "live/9.ts"},
        {"http://old.example/movie/u/pa/ss/5.mkv", "movie/5.mkv"}, // a "/" kept raw before
        {"http://other.example/images/cover/1.jpg", "http://other.example/images/cover/1.jpg"},
    };
    for (const auto& [url, kept] : cases) {
        EXPECT_EQ(session.keptForm(url), kept) << url.toStdString();
        EXPECT_EQ(XtreamSession::withoutAccount(url), kept) << url.toStdString();
    }
    EXPECT_EQ(session.withAccount("movie/42.mp4"),
              "http://provider.example:8080/xc/movie/viewer/Zq8vT3xK/42.mp4");
}

TEST(ContentCache, ClearEmptiesEveryList)
{

    ContentCache* cache = ContentCache::instance();
    cache->setCategories(ContentKind::Channel, {{"1", "News"}});
    cache->setCategories(ContentKind::Movie, {});
    cache->clear();
    for (const ContentKind kind : {ContentKind::Channel, ContentKind::Movie, ContentKind::Series})
        EXPECT_FALSE(cache->categories(kind).has_value());
}

} // namespace
