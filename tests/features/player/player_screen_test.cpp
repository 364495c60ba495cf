/*
 * Drives a real PlayerScreen, and later the subtitle sheet on top of it, against a test server
 * whose faults can be set per path. A test builds its arguments, gets an unopened player from the
 * fixture, opens it, then polls with qWaitFor, since the engine reports position, duration and
 * tracks asynchronously. Results are read from three places: the player's own state, the
 * LocalStore in a temporary folder, and the server's request log or the navigator log. Several
 * services are process-wide singletons, so the fixture sets them again before each test. The
 * formatting tables at the end need neither server nor engine.
 */
#include "catalogue.h"
#include "core/router/route_table.h"
#include "core/services/local_store.h"
#include "core/services/play_queue.h"
#include "core/services/secret_store.h"
#include "core/services/xtream_session.h"
#include "faults.h"
#include "features/player/screens/player_screen.h"
#include "features/player/screens/subtitle_sheet.h"
#include "shared/services/notices.h"
#include "support/await.h"
#include "support/navigator_log.h"
#include "support/own_service_name.h"
#include "support/peers_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Shared ground for the player tests. Players are locals of the test body, so they are destroyed
// before TearDown runs and before the store, navigator log and server declared here go away.
class PlayerScreenTest : public ::testing::Test
{
protected:
    // Has to stay above `base`: members are initialised in declaration order, and `base` asks the
    // running server for its address.
    test::RunningPeers peers;
    QString base = QString::fromStdString(peers->baseUrl());
    // Declared before the store, so it is destroyed after it: the folder still exists for as long
    // as the store does.
    QTemporaryDir folder;
    std::unique_ptr<LocalStore> store;
    // Records moves as text such as "back" or "replace /player?…" instead of changing page, which
    // is why a player can be sent Back twice in one test.
    test::NavigatorLog navigation;

    // Order matters here: the secret service name and the account are in place before the store is
    // created and loaded, and the load is awaited so that a test can save and read at once.
    void SetUp() override
    {
        SecretStore::instance()->setServiceName(test::ownServiceName("player"));
        // The stand-in's account: what continue-watching completes its addresses with.
        XtreamSession::instance()->configure(base, "demo", "demo");
        store = std::make_unique<LocalStore>(folder.path());
        test::await(store->load());
        // The queue is a singleton and would keep the episodes of an earlier test in the same
        // process, which could then offer a next episode where none is expected.
        PlayQueue::instance()->setSeries(std::nullopt, {}, std::nullopt, std::nullopt);
    }
    // The wait comes while the store is still alive; its destruction follows with the fixture's
    // members.
    void TearDown() override { test::await(store->secretsSettled()); }

    // Returns a configured player that is not open yet, so a test can still change the reconnect
    // schedule, connect signals or swap a service before calling open().
    std::unique_ptr<PlayerScreen> screen(const PlayerArgs& args,
                                         PlayerScreen::Timings timings = fastTimings())
    {
        auto player = std::make_unique<PlayerScreen>();
        VideoEngine::Config config;
        // Null outputs and no hardware decoding let the engine run on a machine without a display,
        // sound device or graphics driver, while positions still advance.
        config.videoOutput = "null";
        config.audioOutput = "null";
        config.hwdec = "no";
        player->setEngineConfig(config);
        // Starts from the real services and replaces two of them, so progress goes to this test's
        // folder and navigation goes to the log.
        Services services = Services::instances();
        services.store = store.get();
        services.navigator = navigation.navigator();
        player->setServices(services);
        player->setTimings(timings);
        player->setPlayerArgs(args);
        return player;
    }

    // Shortens the waits a test has to sit through. A sleep "minute" lasts 20 ms, so a 15 minute
    // timer ends after 15 × 20 = 300 ms. The open and stall time-outs keep their defaults; tests
    // about those set them on a copy.
    static PlayerScreen::Timings fastTimings()
    {
        PlayerScreen::Timings timings;
        timings.progressInterval = 300ms;
        timings.hideDelay = 400ms;
        timings.aspectMessage = 150ms;
        timings.sleepMinute = 20ms;
        return timings;
    }

    // The mkv title. Tests count on its 320 seconds and on its two audio and two subtitle tracks.
    QString longMovie() { return mediaUrl(true); }
    // The first title that is not mkv, 30 seconds long: too short to offer "Skip Intro", and quick
    // to play towards its end.
    QString shortMovie() { return mediaUrl(false); }
    QString mediaUrl(bool mkv)
    {
        // Compares "is mkv" with what was asked, so one loop serves both kinds and the first match
        // wins. With no match the address is empty, and a test would then fail when it waits for
        // the start.
        for (const auto& movie : peers->catalogue().movies())
            if ((movie.extension() == "mkv") == mkv)
                return base + QString("/movie/demo/demo/%1.%2")
                                  .arg(movie.id)
                                  .arg(QString::fromStdString(movie.extension()));
        return {};
    }
    QString episodeUrl(int episode)
    {
        const int show = peers->catalogue().shows().front().id;
        // The server's episode ids are built from the show: show 7, episode 2 gives 7 × 100 + 10 +
        // 2 = 712. The queue tests rely on two different episodes giving two different addresses.
        return base + QString("/series/demo/demo/%1.mp4").arg(show * 100 + 10 + episode);
    }

    // Arguments with no contentId. The path must begin with a slash, as it is appended to `base`
    // and also used unchanged as the key for faults and for counting requests.
    PlayerArgs live(const std::string& path) const
    {
        PlayerArgs args;
        args.url = base + QString::fromStdString(path);
        args.title = "News";
        args.type = PlaybackKind::Live;
        return args;
    }

    // Also the starting point for episodes and catch-up: callers change the type and add a key
    // afterwards. With the key left unset, progress is stored under "vod:" plus the id.
    static PlayerArgs movie(const QString& url, const QString& id)
    {
        PlayerArgs args;
        args.url = url;
        args.title = "The Movie";
        args.type = PlaybackKind::Movie;
        args.contentId = id;
        args.poster = "http://img/poster.jpg";
        return args;
    }

    // Pauses short enough for a test; the order of growth stays.
    static StreamReconnect::Schedule quickReconnects()
    {
        StreamReconnect::Schedule schedule;
        // Also bounds how long a test must wait to prove that no further attempt comes: anything
        // longer than the last pause of 800 ms.
        schedule.pauses = {200ms, 400ms, 800ms};
        schedule.giveUpAfter = 30s;
        schedule.openTimeout = 10s;
        return schedule;
    }

    // Counts requests for exactly this path since the test's own server started. Each comparison
    // adds 0 or 1. One opening may cause several requests when a seek asks for a range, so tests
    // on movies compare with an earlier count.
    size_t opens(const std::string& path)
    {
        size_t n = 0;
        for (const auto& request : peers->requests())
            n += request.path == path;
        return n;
    }

    // Asks for both values because the length can be known while the picture has not moved yet;
    // seeks and threshold checks are made after this point.
    static bool started(PlayerScreen& player, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return player.duration() > 0 && player.position() > 0; }, ms);
    }

    // Holds the picture still at an exact time so thresholds can be read.
    static void holdAt(PlayerScreen& player, double seconds)
    {
        // Paused before the seek: a running picture would leave the 0.01 second window between two
        // polls. The player stays paused afterwards, so a test that needs movement must start it
        // again.
        player.engine()->pause();
        player.engine()->seek(seconds);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return std::abs(player.position() - seconds) < 0.01; }, 8000))
            << "the engine did not settle at " << seconds;
    }
};

// Follows the open time-out through its two stages, a silent reopen and then the error overlay,
// and checks that "Retry" starts the count afresh.
TEST_F(PlayerScreenTest, OpenTimeOutReopensOnceThenShowsTheOverlay)
{
    const QString url = base + "/live/demo/demo/1003.ts";
    // The server accepts the request and sends nothing, so no engine error arrives and the
    // time-out is what ends each attempt.
    peers->faults().set("/live/demo/demo/1003.ts", "hang");
    PlayerArgs args;
    args.url = url;
    args.title = "News";
    PlayerScreen::Timings timings = fastTimings();
    // Long enough for a loaded test machine to start a healthy live stream.
    timings.openTimeout = 2500ms;
    auto player = screen(args, timings);
    player->open();

    // Two periods of 2.5 seconds are expected, one before the silent reopen and one before the
    // error. Each wait allows 8 seconds for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->retried(); }, 8000));
    EXPECT_FALSE(player->hasError()) << "the first time-out reopens silently";
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->hasError(); }, 8000));
    EXPECT_EQ(player->error(), "This stream isn't responding.");
    EXPECT_FALSE(player->engine()->isBuffering()) << "the hung connection was let go";

    // "Retry" restores the budget and opens again; the stream now plays.
    peers->faults().clear();
    // The fault is cleared first, otherwise the new attempt would hang like the others. The two
    // checks that follow do not wait: retry() has to reset both flags before it returns.
    player->retry();
    EXPECT_FALSE(player->hasError());
    EXPECT_FALSE(player->retried());
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.3; }, 15000));
    // Longer than the 2.5 second time-out, so a timer still armed after the picture began to move
    // would fire within this wait and set the error.
    QTest::qWait(2700);
    EXPECT_FALSE(player->hasError()) << "a live stream whose position moves never times out";
}

// Counts the silent reopens by the server's log, then shows that a stream which once reported its
// length earns a new one.
TEST_F(PlayerScreenTest, EngineErrorsGetOneSilentReopenUntilADurationIsReported)
{
    const QString url = shortMovie();
    // Faults and the request log go by path, so the server's address is cut off the front.
    const std::string path = url.mid(base.size()).toStdString();
    peers->faults().set(path, "status:404");
    auto player = screen(movie(url, "err1"));
    player->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->hasError(); }, 10000));
    EXPECT_EQ(player->error(), "Playback error. The stream may be offline.");
    size_t opens = 0;
    for (const auto& request : peers->requests())
        opens += request.path == path;
    EXPECT_EQ(opens, 2u) << "one open and one silent reopen";

    peers->faults().clear();
    player->retry();
    ASSERT_TRUE(started(*player));
    EXPECT_FALSE(player->retried());

    // A positive duration brought the budget back: the next failure is silent again.
    peers->faults().set(path, "status:404");
    // Calls openStream() and not retry(), because retry() clears the budget itself. A silent
    // reopen here can therefore come only from the duration reported by the healthy run before.
    player->openStream();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->retried(); }, 10000));
    EXPECT_FALSE(player->hasError());
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->hasError(); }, 10000));
}

// Live streams drop in real life; the player brings them back by itself.
TEST_F(PlayerScreenTest, ALiveChannelThatDropsComesBackAndPlays)
{
    const std::string path = "/live/demo/demo/1003.ts";
    peers->faults().set(path, "drop:3");
    auto player = screen(live(path));
    // Set before open(), so the first drop already meets the short pauses.
    player->reconnect().setSchedule(quickReconnects());
    player->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.5; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->reconnectText().isEmpty(); }, 20000))
        << "the drop is seen";
    EXPECT_EQ(player->reconnectText(), "Reconnecting…");
    EXPECT_FALSE(player->hasError());

    peers->faults().clear(); // the provider is back
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->reconnectText().isEmpty(); }, 15000));
    // Progress is measured from the position found after the reconnect, so the check holds whether
    // the channel's clock starts again at zero or goes on.
    const double back = player->position();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > back + 0.5; }, 10000))
        << "it plays again";
    EXPECT_FALSE(player->hasError());
    EXPECT_GE(opens(path), 2u);
}

// A channel that plays two seconds at a time is not reopened for ever: its
// moments of play do not count as recovered, so the attempts go on and the
// give-up clock runs from the first drop.
TEST_F(PlayerScreenTest, AChannelThatKeepsDroppingIsGivenUp)
{
    const std::string path = "/live/demo/demo/1004.ts";
    peers->faults().set(path, "drop:2");
    auto player = screen(live(path));
    StreamReconnect::Schedule schedule = quickReconnects();
    // Five seconds instead of thirty, so the give-up comes within the test. If moments of play
    // reset the clock, two seconds of picture after each reopen would keep it from ever running
    // out.
    schedule.giveUpAfter = 5s;
    player->reconnect().setSchedule(schedule);
    player->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.5; }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->hasError(); }, 60000))
        << "still reopening after " << opens(path) << " opens";
    EXPECT_GE(opens(path), 2u) << "it was brought back first";
    // A rough count: pauses and two-second plays add up to 0.2 + 2 + 0.4 + 2 + 0.8 = 5.4 seconds,
    // already past the limit after about three reopens. Six leaves room for the first open and a
    // silent retry, yet catches endless reopening.
    EXPECT_LE(opens(path), 6u);
    EXPECT_EQ(player->error(), "Playback error. The stream may be offline.");
}

// An episode watched to its end counts as watched at its end, even when the
// last position saved was a second short of the watched share (19 of 20 s):
// the next episode may follow in the same player, and nothing else saves
// this one again. It starts from the beginning next time.
TEST_F(PlayerScreenTest, ATitlePlayedToItsEndIsWatched)
{
    // Uses the 20 second episode and changes the type, so the saved entry is that of an episode;
    // no queue is set, so nothing follows it.
    PlayerArgs args = movie(episodeUrl(1), "ep-end");
    args.type = PlaybackKind::Episode;
    auto player = screen(args);
    player->open();
    ASSERT_TRUE(started(*player));
    player->engine()->seek(15);
    // Proves that a resume point existed before the end. Without this wait the empty result below
    // could also mean that nothing had ever been saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->resumeSeconds("ep-end") >= 16; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->engine()->isCompleted(); }, 20000));
    EXPECT_EQ(store->resumeSeconds("ep-end"), std::nullopt) << "saved as watched at the end";
    for (const WatchProgress& entry : store->continueWatching())
        EXPECT_NE(entry.contentId, "ep-end");
    // close() saves the position once more, and at the end of the title that save must not bring
    // the entry back.
    player->close();
    EXPECT_EQ(store->resumeSeconds("ep-end"), std::nullopt);
}

// A movie cut off mid-play comes back where it was, not at the start.
TEST_F(PlayerScreenTest, AMovieThatDropsComesBackWhereItWas)
{
    const QString url = shortMovie(); // 30 s
    const std::string path = url.mid(base.size()).toStdString();
    // The fault stays set until the test clears it, so the interruption is certain to be seen
    // before the server is healthy again.
    peers->faults().set(path, "drop:20");
    auto player = screen(movie(url, "drop1"));
    player->reconnect().setSchedule(quickReconnects());
    player->open();
    ASSERT_TRUE(started(*player));
    player->engine()->seek(14); // the cut comes sooner
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->reconnectText().isEmpty(); }, 40000))
        << "stopped at " << player->position();
    peers->faults().clear();
    // Both conditions are needed together: the message going away says the stream is open, the
    // position says it went on from the place of the cut.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return player->reconnectText().isEmpty() && player->position() >= 19; }, 20000))
        << "at " << player->position();
    EXPECT_FALSE(player->hasError());
}

// A movie whose connection stays open but brings nothing shows the wait at
// once, then reconnects and comes back where it was; the saved place never
// falls below where the viewer had got to.
TEST_F(PlayerScreenTest, AStalledMovieShowsTheWaitAndComesBackWhereItWas)
{
    const QString url = shortMovie(); // 30 s
    const std::string path = url.mid(base.size()).toStdString();
    // Length 30 and saved place 12: above the ten second limit, so the player resumes there, and
    // low enough to leave room for play before the stall.
    store->saveProgress({"stall", 30, std::nullopt, "vod:stall", ContentKind::Movie, 12,
                         std::nullopt, "", "The Movie"});
    peers->faults().set(path, "stall:18");
    PlayerScreen::Timings timings = fastTimings();
    // Short enough to see the reconnect soon, while still leaving time to observe the buffering
    // state that must come first.
    timings.stallTimeout = 1500ms;
    auto player = screen(movie(url, "stall"), timings);
    player->reconnect().setSchedule(quickReconnects());
    player->open();
    ASSERT_TRUE(started(*player));
    // Starts at the full length, so the first sample already lowers it to a real saved value.
    qint64 lowest = 30;
    // Wraps a wait condition so that each poll also samples the saved place; a brief wrong save
    // between two stages would otherwise go unseen. A missing entry counts as 0 and fails the
    // check at the end. `done` is captured by value because the returned lambda outlives this
    // call's parameter.
    const auto watch = [&](auto done) {
        return [&, done] {
            lowest = std::min(lowest, store->resumeSeconds("stall").value_or(0));
            return done();
        };
    };
    ASSERT_TRUE(QTest::qWaitFor(watch([&] { return player->buffering(); }), 20000))
        << "the wait shows";
    const double stalledAt = player->position();
    // At least a second beyond the saved 12, which shows that the title resumed and then really
    // played before it stalled.
    EXPECT_GE(stalledAt, 13);
    ASSERT_TRUE(QTest::qWaitFor(watch([&] { return !player->reconnectText().isEmpty(); }), 8000))
        << "a stall that does not end is brought back";
    peers->faults().clear();
    EXPECT_TRUE(QTest::qWaitFor(watch([&] {
                                    // Asks for a second beyond the stall, so a picture that merely
                                    // stands at the old place does not pass.
                                    return player->reconnectText().isEmpty() &&
                                           player->position() >= stalledAt + 1;
                                }),
                                20000))
        << "at " << player->position();
    EXPECT_FALSE(player->hasError());
    EXPECT_GE(lowest, 12) << "never saved below the resume point";
    // The store keeps whole seconds, hence one second of slack: a stall at 17.8 is cut to 17, and
    // 16 is still accepted.
    EXPECT_GE(store->resumeSeconds("stall").value_or(0), qint64(stalledAt) - 1);
}

// When the provider refuses the stream, the player stops asking: the error
// shows after the first pause, with no stream of reopens behind it.
TEST_F(PlayerScreenTest, ARefusedStreamGivesUpWithoutHammeringTheServer)
{
    const std::string path = "/live/demo/demo/1004.ts";
    peers->faults().set(path, "drop:2");
    auto player = screen(live(path));
    player->reconnect().setSchedule(quickReconnects());
    player->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.5; }, 15000));
    // Changed only once the picture moves: the first open has to succeed, so that it is a reopen
    // after a drop that meets the refusal.
    peers->faults().set(path, "refuse:1000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->hasError(); }, 30000));
    EXPECT_EQ(player->error(), "Playback error. The stream may be offline.");
    EXPECT_EQ(player->reconnectText(), "");
    // The count is taken as the error appears and compared after 1.5 seconds, nearly twice the
    // longest pause of 800 ms, so a reopen still scheduled would show up.
    const size_t asked = opens(path);
    EXPECT_LE(asked, 3u) << "the first open, the reopen that was refused, one silent retry";
    QTest::qWait(1500);
    EXPECT_EQ(opens(path), asked) << "nothing more once the overlay shows";
}

// Tests both sides of the limit: a saved 10 starts from the beginning, a saved 11 resumes.
TEST_F(PlayerScreenTest, ResumesOnlyAboveTenSeconds)
{
    for (const qint64 saved : {10, 11}) {
        // A separate id for each value, so progress saved while the first title plays cannot
        // affect the second.
        const QString id = QString("resume-%1").arg(saved);
        store->saveProgress({id, 30, std::nullopt, "vod:" + id, ContentKind::Movie, saved,
                             std::nullopt, "", "The Movie"});
        auto player = screen(movie(shortMovie(), id));
        player->open();
        ASSERT_TRUE(started(*player));
        // started() accepts any position above zero, which can come before the resume seek has
        // landed; this gives the seek time to finish.
        QTest::qWait(500);
        if (saved > 10)
            EXPECT_GE(player->position(), 11) << "resumed";
        else
            EXPECT_LT(player->position(), 5) << "10 seconds is not resumed";
    }
}

// A player pushed over this one (a due reminder's channel) plays on the same
// account, which often allows one stream: the one below lets its stream go
// while covered and comes back where it was; live comes back at now.
TEST_F(PlayerScreenTest, CoveredItLetsTheStreamGoAndComesBackWhereItWas)
{
    const QString url = longMovie();
    const std::string path = QUrl(url).path().toStdString();
    auto player = screen(movie(url, "covered"));
    player->open();
    ASSERT_TRUE(started(*player));
    // Some distance from the start is needed, otherwise coming back "where it was" would look the
    // same as starting again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() >= 3; }, 15000));
    const double reached = player->position();
    const size_t opened = opens(path);

    player->setCovered(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player->playing(); }, 3000));
    // Two save periods of 300 ms: enough for playback or a request that went on under the cover to
    // be noticed.
    QTest::qWait(600);
    EXPECT_FALSE(player->playing()) << "nothing plays under the page over it";
    EXPECT_LT(player->position(), reached + 1) << "the picture stood still";
    EXPECT_EQ(opens(path), opened) << "nothing is asked for while covered";
    EXPECT_GE(store->resumeSeconds("covered").value_or(0), qint64(reached) - 1)
        << "the place is saved as it rests";

    // One second of slack below the place reached, as the saved place is in whole seconds and a
    // seek may land a little early.
    player->setCovered(false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->playing() && player->position() >= reached - 1; }, 15000))
        << "at " << player->position() << ", reached " << reached;
    // Opening at a place may take more than one request (a seek asks for a
    // range); what counts is that it is asked for again.
    EXPECT_GT(opens(path), opened) << "the stream is opened again";

    auto channel = screen(live("/live/demo/demo/1001.ts"));
    channel->open();
    ASSERT_TRUE(started(*channel));
    channel->setCovered(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !channel->playing(); }, 3000));
    // For the channel the check is that it plays again; no position is compared, since live
    // returns to the present and not to the place it left.
    channel->setCovered(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return channel->playing(); }, 15000));
}

// Closed as soon as the length is known, before the resume seek has landed:
// the saved place stays, and so does the continue-watching entry.
TEST_F(PlayerScreenTest, ClosingBeforeTheResumeLandsKeepsTheSavedPlace)
{
    // Saved at 200 of 320 seconds. Just after opening the position is near zero, and saving that
    // on close would overwrite this value.
    store->saveProgress({"keep", 320, std::nullopt, "vod:keep", ContentKind::Movie, 200,
                         std::nullopt, "", "The Movie"});
    auto player = screen(movie(longMovie(), "keep"));
    player->open();
    ASSERT_NE(player->engine(), nullptr);
    QObject::connect(
        player->engine(), &VideoEngine::durationChanged, player.get(),
        [&] {
            // durationChanged may also report a zero length, which must not trigger the close: the
            // moment under test is the first real length. The queued connection lets the engine
            // finish emitting before close() releases it, since the engine is the sender of this
            // very signal.
            if (player->duration() > 0)
                player->close();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->engine() == nullptr; }, 15000));
    EXPECT_EQ(store->resumeSeconds("keep"), 200);
    // Stops here on an empty list, because front() on the next line needs an element.
    ASSERT_FALSE(store->continueWatching().isEmpty());
    EXPECT_EQ(store->continueWatching().front().key, "vod:keep");
}

TEST_F(PlayerScreenTest, ProgressIsSavedUnderTheContinueWatchingKey)
{
    // One row per kind of playback. For rows with `tracked` false the loop leaves before it reads
    // key, kind or titles, so those values are mere fillers.
    struct Case
    {
        PlayerArgs args;
        bool tracked;
        QString key;
        ContentKind kind;
        QString title, subtitle;
    };
    PlayerArgs episode = movie(longMovie(), "ep-77");
    episode.type = PlaybackKind::Episode;
    // An explicit key groups the episodes of a series under one entry, and ctitle and sub replace
    // the player's own title there; the movie row shows the fallback without them.
    episode.key = "series:7";
    episode.ctitle = "The Show";
    episode.sub = "S1 E2 · Second";
    PlayerArgs catchup = movie(longMovie(), "x");
    catchup.type = PlaybackKind::Catchup;
    // Catch-up is tried without a content id, while the live row below keeps one, so for live it
    // is the type that prevents tracking.
    catchup.contentId.reset();
    PlayerArgs live = movie(base + "/live/demo/demo/1000.ts", "1000");
    live.type = PlaybackKind::Live;
    const Case cases[] = {
        {movie(longMovie(), "m-1"), true, "vod:m-1", ContentKind::Movie, "The Movie", ""},
        {episode, true, "series:7", ContentKind::Series, "The Show", "S1 E2 · Second"},
        {catchup, false, {}, ContentKind::Movie, {}, {}},
        {live, false, {}, ContentKind::Movie, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(playbackText(c.args.type).toStdString());
        // The store is shared by all rows, so the untracked ones compare with the count before
        // they began and not with zero.
        const int before = store->continueWatching().size();
        auto player = screen(c.args);
        player->open();
        ASSERT_TRUE(started(*player));
        player->engine()->seek(40);
        QTest::qWait(800); // more than two save periods
        if (!c.tracked) {
            // Closed before counting, because closing is a moment of saving too.
            player->close();
            EXPECT_EQ(store->continueWatching().size(), before);
            continue;
        }
        ASSERT_FALSE(store->continueWatching().isEmpty());
        // The newest entry comes first, so after two save periods the front one belongs to the row
        // being tested.
        WatchProgress entry = store->continueWatching().front();
        EXPECT_EQ(entry.key, c.key);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.title, c.title);
        EXPECT_EQ(entry.subtitle, c.subtitle);
        EXPECT_EQ(entry.imageUrl, c.args.poster);
        EXPECT_EQ(entry.streamUrl, c.args.url);
        // The entry in memory has the full address, while the file must not hold the account part.
        // The store completes addresses from the session configured in SetUp.
        QFile kept(folder.filePath("store.json"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_FALSE(kept.readAll().contains("/demo/demo/")) << "the account stays out of the file";
        EXPECT_EQ(entry.durationSecs, 320);
        EXPECT_GE(entry.positionSecs, 40);

        // Closing saves once more, at the position reached.
        holdAt(*player, 61);
        player->close();
        EXPECT_EQ(player->engine(), nullptr) << "closing releases the engine";
        // The id is dereferenced only for tracked rows, and both of those have one.
        EXPECT_EQ(store->resumeSeconds(*c.args.contentId), 61);
    }
}

// Holds the player at exact times on either side of each limit, for the "Up next" card and for
// "Skip Intro".
TEST_F(PlayerScreenTest, UpNextAndSkipIntroThresholds)
{
    const QString url = longMovie();
    PlayItem first{url, "First", "e1", "S1 E1 · First", 1, 1};
    PlayItem second{episodeUrl(2), "Second", "e2", "S1 E2 · Second", 1, 2};
    PlayQueue::instance()->setSeries("The Show", {first, second}, "series:9", "http://img/s.jpg");

    // The id matches the first queued item; that is how the player finds its place in the queue
    // and knows that an episode follows.
    PlayerArgs args = movie(url, "e1");
    args.type = PlaybackKind::Episode;
    auto player = screen(args);
    player->open();
    ASSERT_TRUE(started(*player));
    // Makes sure the two windows lie well apart, so a step near the end cannot fall into the intro
    // range.
    ASSERT_GT(player->duration(), 300);

    const double end = player->duration();
    struct Step
    {
        double at;
        bool upNext;
        bool skipIntro;
    };
    // The intro window includes 4 and ends before 120. The card shows from 25 seconds before the
    // end and is gone at half a second before it: for a length of 320 that means hidden at 294,
    // shown at 295 and 319, hidden at 319.5.
    const Step steps[] = {
        {3, false, false},      {4, false, true},          {119, false, true},
        {120, false, false},    {end - 26, false, false},  {end - 25, true, false},
        {end - 1, true, false}, {end - 0.5, false, false},
    };
    for (const Step& step : steps) {
        holdAt(*player, step.at);
        EXPECT_EQ(player->showUpNext(), step.upNext) << "at " << step.at;
        EXPECT_EQ(player->canSkipIntro(), step.skipIntro) << "at " << step.at;
    }

    holdAt(*player, 30);
    // The player is paused at 30 by holdAt, so reaching 114 can come only from the jump and not
    // from playing on.
    player->skipIntro();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() >= 114; }, 8000))
        << player->position();

    // A movie never shows the card; a short item never offers to skip.
    auto film = screen(movie(url, "m-2"));
    film->open();
    ASSERT_TRUE(started(*film));
    holdAt(*film, film->duration() - 10);
    EXPECT_FALSE(film->showUpNext());
    auto shortFilm = screen(movie(shortMovie(), "m-3"));
    shortFilm->open();
    ASSERT_TRUE(started(*shortFilm));
    // Ten seconds lies inside the intro window of a long title, so it is the length of 30 seconds
    // that withholds the offer.
    holdAt(*shortFilm, 10);
    EXPECT_FALSE(shortFilm->canSkipIntro());
}

// The next episode can be asked for twice, by the card and by the episode's end; the navigator
// must see a single move.
TEST_F(PlayerScreenTest, TheNextEpisodeIsTakenOnceWithTheQueuedValues)
{
    PlayItem first{episodeUrl(1), "First", "e1", "S1 E1 · First", 1, 1};
    PlayItem second{episodeUrl(2), "Second & more", "e2", "S1 E2 · Second", 1, 2};
    PlayQueue::instance()->setSeries("The Show", {first, second}, "series:9", "http://img/s.jpg");

    PlayerArgs args = movie(first.url, "e1");
    args.type = PlaybackKind::Episode;
    auto player = screen(args);
    player->open();
    ASSERT_TRUE(started(*player));
    player->engine()->seek(19);
    // The card's action and the end of the episode arrive together.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->engine()->isCompleted(); }, 10000));
    // Called after the engine has completed, so whichever request comes second has to find the
    // move already made.
    player->goNextEpisode();
    QTest::qWait(100);
    // A fatal check, because the lines below index the first move.
    ASSERT_EQ(navigation.moves.size(), 1);
    ASSERT_TRUE(navigation.moves[0].startsWith("replace ")) << navigation.moves[0].toStdString();
    EXPECT_TRUE(player->navigatedNext());

    // Drops the eight characters of "replace " and reads the rest with the real route table. The
    // "&" in the second title shows that values are escaped: unescaped, it would cut the title
    // short at "Second ".
    const auto match = matchRoute(navigation.moves[0].mid(8));
    ASSERT_TRUE(match);
    const QVariantMap next = match->args;
    EXPECT_EQ(next.value("url"), second.url);
    EXPECT_EQ(next.value("title"), "Second & more");
    EXPECT_EQ(next.value("type"), "episode");
    EXPECT_EQ(next.value("contentId"), "e2");
    EXPECT_EQ(next.value("poster"), "http://img/s.jpg");
    EXPECT_EQ(next.value("key"), "series:9");
    EXPECT_EQ(next.value("ctitle"), "The Show");
    EXPECT_EQ(next.value("sub"), "S1 E2 · Second");
    EXPECT_EQ(next.value("season"), 1);
    EXPECT_EQ(next.value("episode"), 2);

    // The last episode, or one that is not queued, has nothing after it.
    for (const char* id : {"e2", "elsewhere"}) {
        // Both players get the same address and differ in id alone, so the place in the queue is
        // found by id. They are never opened: the answer does not need an engine.
        PlayerArgs other = movie(second.url, id);
        other.type = PlaybackKind::Episode;
        auto last = screen(other);
        EXPECT_FALSE(last->nextEpisodeUrl().has_value()) << id;
    }
}

TEST_F(PlayerScreenTest, DefaultSubtitleAliases)
{
    // Leaves out empty language or title keys, so the matching also meets tracks that lack them.
    const auto track = [](const char* id, const char* lang, const char* title) {
        QVariantMap map{{"id", id}};
        if (*lang)
            map.insert("lang", lang);
        if (*title)
            map.insert("title", title);
        return QVariant(map);
    };
    // The "auto" and "no" entries are part of the list to show that they are not picked as a
    // language.
    const QVariantList tracks{track("auto", "", ""),
                              track("no", "", ""),
                              track("1", "fre", "French"),
                              track("2", "eng", "English"),
                              track("3", "", "Deutsch (German)"),
                              track("4", "ger", "")};
    struct Case
    {
        const char* preference;
        std::optional<QString> chosen;
    };
    // Matching looks at language and title, ignores case and takes the first hit. "de" finds
    // "Deutsch (German)" as track 3 before the German track 4, and "ger" lands on 3 as well,
    // through the word "German". A preference that matches nothing gives no id, not a fallback
    // track.
    const Case cases[] = {
        {"en", "1"}, // "French" holds "en": the first match in the engine's order wins
        {"de", "3"}, {"fr", "1"}, {"zh", std::nullopt}, {"pt", std::nullopt}, {"ger", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerScreen::defaultSubtitleId(tracks, c.preference), c.chosen) << c.preference;

    // "off", the default: a track the file marks as default stays hidden.
    {
        store->prefs()->setSubtitleLang("off");
        auto hidden = screen(movie(longMovie(), "subs-off"));
        hidden->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hidden->subtitleDefaultApplied(); }, 15000));
        // Goes on for a second of play after the default was applied, so a track the engine turns
        // on late would be noticed. Both "no" and an empty id mean that none is shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hidden->position() > 1; }, 15000));
        EXPECT_TRUE(hidden->currentSubtitleId() == "no" || hidden->currentSubtitleId().isEmpty())
            << hidden->currentSubtitleId().toStdString();
    }

    // With the engine: "es" is not in the table and stands for itself.
    store->prefs()->setSubtitleLang("es");
    auto player = screen(movie(longMovie(), "subs"));
    player->open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->currentSubtitleId() == "2"; }, 15000));
    EXPECT_TRUE(player->subtitleDefaultApplied());
    EXPECT_EQ(player->streamSubtitleTracks().size(), 2);
    EXPECT_EQ(player->streamAudioTracks().size(), 2);
}

// Plays titles again in new players, so a remembered track has to come from what was stored and
// not from the player that chose it.
TEST_F(PlayerScreenTest, TheTracksChosenForATitleComeBackWhenItPlaysAgain)
{
    // The settings ask for English, so a kept Spanish track cannot be mistaken for the default.
    store->prefs()->setSubtitleLang("en");
    // Finds a track's id by its title, since the title is what the test knows for certain. Returns
    // an empty string when the list has no such track yet, which the callers have to tell apart
    // from a match.
    const auto idOf = [](const QVariantList& tracks, const QString& title) {
        for (const QVariant& track : tracks)
            if (track.toMap().value("title") == title)
                return track.toMap().value("id").toString();
        return QString();
    };
    // Waits until the subtitle default was applied. A choice made earlier could be overwritten by
    // it, and a comparison made earlier could read the state before any choice.
    const auto play = [&](const PlayerArgs& args) {
        auto player = screen(args);
        player->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->subtitleDefaultApplied(); }, 15000));
        return player;
    };
    PlayerArgs first = movie(longMovie(), "m1");
    first.key = "vod:m1";
    {
        auto player = play(first);
        const QString french = idOf(player->streamAudioTracks(), "Francais");
        const QString spanish = idOf(player->streamSubtitleTracks(), "Espanol");
        ASSERT_FALSE(french.isEmpty() || spanish.isEmpty());
        player->selectAudio(french);
        player->selectSubtitle(spanish);
        // Waits until the engine reports both tracks in use before the block ends and destroys the
        // player.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return player->currentAudioId() == french && player->currentSubtitleId() == spanish;
            },
            5000));
    }
    {
        auto again = play(first);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The ids are looked up again on each poll, since the track lists may fill while
                // the test waits.
                return again->currentAudioId() == idOf(again->streamAudioTracks(), "Francais") &&
                       again->currentSubtitleId() == idOf(again->streamSubtitleTracks(), "Espanol");
            },
            10000))
            << "the choice wins over the subtitle language of the settings";
    }
    {
        auto other = play(movie(longMovie(), "m2"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return other->currentSubtitleId() == idOf(other->streamSubtitleTracks(), "English");
            },
            10000))
            << "another title follows the settings";
        EXPECT_NE(other->currentAudioId(), idOf(other->streamAudioTracks(), "Francais"));
    }

    // An online file comes back for its own episode; the next episode gets
    // the stream's track of its language.
    PlayerArgs episode = movie(longMovie(), "e1");
    episode.type = PlaybackKind::Episode;
    episode.key = "series:7";
    // One cue that lasts five minutes, in the plain SRT form: number, time range, text.
    const QString text = "1\n00:00:00,000 --> 00:05:00,000\nFound online\n";
    {
        auto player = play(episode);
        player->loadSubtitle(text, "Online EN", "eng");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !idOf(player->streamSubtitleTracks(), "Online EN").isEmpty(); }, 5000));
    }
    {
        auto again = play(episode);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QString online = idOf(again->streamSubtitleTracks(), "Online EN");
                // The test for an empty id matters: before the file is attached, both sides could
                // be empty strings and compare as equal.
                return !online.isEmpty() && again->currentSubtitleId() == online;
            },
            10000));
    }
    // The key "series:7" stays and the content id changes, which separates what is remembered for
    // the series, the language, from what belongs to one episode, the loaded file.
    episode.contentId = "e2";
    {
        auto next = play(episode);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return next->currentSubtitleId() == idOf(next->streamSubtitleTracks(), "English");
            },
            10000));
        EXPECT_TRUE(idOf(next->streamSubtitleTracks(), "Online EN").isEmpty());
    }
}

// One player goes through the whole sequence, so each block starts from the state the one before
// left, above all the paused picture and the volume.
TEST_F(PlayerScreenTest, KeysAndControls)
{
    auto player = screen(movie(longMovie(), "keys"));
    player->open();
    // Checked before the picture starts: on a loaded machine the start can
    // take longer than the overlay's short test delay.
    EXPECT_TRUE(player->controlsVisible());
    ASSERT_TRUE(started(*player));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player->controlsVisible(); }, 3000));

    // The return value says whether the key was used. A key that is passed on still wakes the
    // overlay.
    EXPECT_FALSE(player->handleKey(Qt::Key_A, false)) << "other keys pass on";
    EXPECT_TRUE(player->controlsVisible()) << "but still show the overlay";

    // 4 − 10 would be −6, so the seek is clamped to 0; the next key then goes from 0 to 10.
    holdAt(*player, 4);
    EXPECT_TRUE(player->handleKey(Qt::Key_Left, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() < 0.1; }, 5000))
        << "back ten seconds from four lands at zero";
    EXPECT_TRUE(player->handleKey(Qt::Key_Right, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(player->position() - 10) < 0.1; }, 5000));
    // The second argument marks a key repeat. Seeking ignores repeats, while the volume keys
    // further down accept them.
    EXPECT_FALSE(player->handleKey(Qt::Key_Right, true)) << "a held key seeks once";
    QTest::qWait(300);
    EXPECT_NEAR(player->position(), 10, 0.1);

    // While "Skip Intro" shows, OK takes it; Space still plays and pauses.
    EXPECT_TRUE(player->handleKey(Qt::Key_Space, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playing(); }, 3000));
    ASSERT_TRUE(player->canSkipIntro());
    // The position is 10, inside the intro window, so OK skips; reaching 90 within five seconds
    // cannot be done by playing.
    EXPECT_TRUE(player->handleKey(Qt::Key_Select, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > 90; }, 5000))
        << player->position();
    EXPECT_TRUE(player->playing());
    EXPECT_TRUE(player->handleKey(Qt::Key_Space, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player->playing(); }, 3000));

    // The volume keys (a remote's, or + and - on a keyboard), held too.
    EXPECT_TRUE(player->handleKey(Qt::Key_VolumeDown, false));
    // The volume is compared exactly, so each step has to land on the tenth itself without
    // rounding error building up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->volume() == 0.9; }, 3000));
    EXPECT_TRUE(player->handleKey(Qt::Key_Plus, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->volume() == 1.0; }, 3000));
    EXPECT_TRUE(player->handleKey(Qt::Key_VolumeUp, true));
    QTest::qWait(200);
    EXPECT_EQ(player->volume(), 1.0) << "clamped at 100";
    // Sent as repeats, to show that a held key goes on stepping. It leaves the volume at 0.8,
    // which the mute check below expects back.
    for (double expected : {0.9, 0.8}) {
        player->handleKey(Qt::Key_Minus, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->volume() == expected; }, 3000));
    }

    // Up or Down reach the control row; there Back gives the keys back.
    EXPECT_TRUE(player->handleKey(Qt::Key_Down, false));
    EXPECT_TRUE(player->controlRow()->active());
    EXPECT_TRUE(player->handleKey(Qt::Key_Escape, false));
    // Back has two levels: the first press leaves the control row, and only with the row inactive
    // does it leave the player, as the end of this test shows.
    EXPECT_FALSE(player->controlRow()->active());
    EXPECT_TRUE(navigation.moves.isEmpty()) << "Back on the row does not leave the player";

    // Mute, then unmute, brings back the volume set before muting.
    player->toggleMute();
    EXPECT_TRUE(player->muted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->volume() == 0; }, 3000));
    player->toggleMute();
    EXPECT_FALSE(player->muted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->volume() == 0.8; }, 3000));

    player->cycleAspect();
    EXPECT_EQ(player->fit(), "cover");
    EXPECT_EQ(player->aspectMessage(), "Aspect: Zoom");
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->aspectMessage().isEmpty(); }, 2000));
    // Two more steps close the circle: there are three fits, and the third step returns to
    // "contain".
    player->cycleAspect();
    player->cycleAspect();
    EXPECT_EQ(player->fit(), "contain");

    player->setSpeed(1.25);
    EXPECT_EQ(player->speedLabel(), "1.25x");

    // The sleep timer pauses playback and turns itself off.
    player->engine()->play();
    // The picture was paused before, and the timer's effect can be seen only on one that plays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->playing(); }, 3000));
    player->setSleep(15);
    // Read at once, since the timer lasts only 300 ms with the short sleep minute and then returns
    // to 0.
    EXPECT_EQ(player->sleepMinutes(), 15);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->sleepMinutes() == 0; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player->playing(); }, 3000));

    EXPECT_TRUE(player->handleKey(Qt::Key_Escape, false));
    EXPECT_TRUE(player->handleKey(Qt::Key_Back, false));
    EXPECT_EQ(navigation.moves, QStringList({"back", "back"}));
}

TEST_F(PlayerScreenTest, ARouteWithoutTypePlaysAsLive)
{
    const QString url = base + "/live/demo/demo/1001.ts";
    // The address holds ":" and "/" of its own and is encoded to pass as a single query value. No
    // type is given, which is the case being tested.
    const auto match = matchRoute("/player?url=" + QUrl::toPercentEncoding(url) + "&title=News");
    ASSERT_TRUE(match);
    auto player = screen(PlayerArgs::fromVariantMap(match->args));
    EXPECT_TRUE(player->isLive());
    EXPECT_FALSE(player->tracksProgress());
    player->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.3; }, 15000));
    EXPECT_FALSE(player->canSkipIntro());
    EXPECT_FALSE(player->showUpNext());
}

// Closes a player whose stream has not answered. The engine must be gone as soon as close()
// returns, and destroying the screen afterwards must be harmless.
TEST_F(PlayerScreenTest, ClosingWhileTheStreamOpensLeavesNothingBehind)
{
    peers->faults().set("/live/demo/demo/1002.ts", "hang");
    PlayerArgs args;
    args.url = base + "/live/demo/demo/1002.ts";
    auto player = screen(args);
    player->open();
    QTest::qWait(200);
    player->close();
    EXPECT_EQ(player->engine(), nullptr);
    player.reset();
    QTest::qWait(200); // late engine reports find no screen
}

// These helpers are static, so plain TEST is enough and no server is started.
TEST(PlayerFormatting, Tables)
{
    // Seconds are cut, not rounded: 3909.9 is 1 hour, 5 minutes and 9.9 seconds, shown as
    // "1:05:09". Hours appear from 3600 on and are not padded.
    const std::pair<double, const char*> durations[] = {
        {0, "00:00"},      {309, "05:09"},      {3599, "59:59"},
        {3600, "1:00:00"}, {3909.9, "1:05:09"}, {36000 + 61, "10:01:01"},
    };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(PlayerScreen::formatDuration(seconds), text) << seconds;

    // The label joins title and language, uses the language alone when there is no title, and
    // falls back to the id. Empty strings count as missing.
    const std::pair<QVariantMap, const char*> labels[] = {
        {{{"id", "auto"}}, "Auto"},
        {{{"id", "3"}}, "Audio 3"},
        {{{"id", "1"}, {"title", "Director"}, {"lang", "eng"}}, "Director · eng"},
        {{{"id", "2"}, {"lang", "fre"}}, "fre"},
        {{{"id", "4"}, {"title", ""}, {"lang", ""}}, "Audio 4"},
    };
    for (const auto& [track, text] : labels)
        EXPECT_EQ(PlayerScreen::audioLabel(track), text);

    // At least one decimal is kept, so 1 and 3 read "1.0x" and "3.0x", while 0.75 keeps both of
    // its digits.
    const std::pair<double, const char*> speeds[] = {
        {0.5, "0.5x"}, {0.75, "0.75x"}, {1.0, "1.0x"}, {2.0, "2.0x"}, {1.1, "1.1x"}, {3, "3.0x"},
    };
    for (const auto& [rate, text] : speeds)
        EXPECT_EQ(PlayerScreen::speedText(rate), text);
    // No value means that no variant is forced. An unknown setting such as "Ultra" is treated like
    // "Auto" and not as an error.
    const std::pair<const char*, std::optional<QString>> qualities[] = {
        {"Auto", std::nullopt}, {"High", "max"},         {"Medium", "3000000"},
        {"Low", "min"},         {"Ultra", std::nullopt},
    };
    for (const auto& [quality, variant] : qualities)
        EXPECT_EQ(PlayerScreen::variantFor(quality), variant) << quality;
    EXPECT_EQ(PlayerScreen::sleepLabel(0), "Off");
    EXPECT_EQ(PlayerScreen::sleepLabel(90), "90 min");
}

// The subtitle sheet over a real player, with the stand-in catalogue and
// subtitle add-on behind the real service.
class SubtitleSheetTest : public PlayerScreenTest
{
protected:
    using Kind = SubtitleRows::Kind;
    // Both addresses lead to the same test server. `base` belongs to the parent fixture and is
    // therefore ready when this member is initialised.
    SubtitleAddonService service{QUrl(base), QUrl(base + "/velmora1-config")};
    SubtitleSheet sheet;

    // A title of the catalogue that cleaning leaves as it is.
    QString catalogueTitle(bool series = false)
    {
        std::vector<std::string> names;
        for (const auto& movie : peers->catalogue().movies())
            names.push_back(movie.name);
        if (series) {
            names.clear();
            for (const auto& show : peers->catalogue().shows())
                names.push_back(show.name);
        }
        for (const std::string& text : names) {
            const QString name = QString::fromStdString(text);
            // A title that cleaning would alter could not be found again after a test decorates
            // it, so the search takes the first one that stays the same.
            if (SubtitleAddonService::clean(name) == name)
                return name;
        }
        return {};
    }
    std::unique_ptr<PlayerScreen> playing(PlayerArgs args)
    {
        auto player = screen(args);
        // Starts from the services the player already has, so the test's store and navigator stay
        // in place and only the subtitle service is added, before open().
        Services services = player->services();
        services.subtitles = &service;
        player->setServices(services);
        player->open();
        EXPECT_TRUE(started(*player));
        // The sheet is attached once the stream has started, so the reset builds its rows from
        // tracks that are known by then.
        sheet.setPlayer(player.get());
        sheet.reset();
        return player;
    }
    QList<Kind> kinds()
    {
        QList<Kind> list;
        for (const auto& row : sheet.rows()->rows())
            list.append(row.kind);
        return list;
    }
    // Index of the first row of this kind, or −1 when there is none. Rows move as the sheet
    // changes, so it is asked again before each choice.
    int rowOf(Kind kind) { return int(kinds().indexOf(kind)); }
};

TEST_F(SubtitleSheetTest, FindsLoadsAndKeepsTheHitsWhenADownloadFails)
{
    PlayerArgs args = movie(longMovie(), "7");
    // Decorates a catalogue title with a language prefix, a quality tag and a year, so the search
    // succeeds only if these are cleaned away.
    args.title = "EN - " + catalogueTitle() + " [4K] 2019";
    auto player = playing(args);
    const int ownTracks = int(player->streamSubtitleTracks().size());
    EXPECT_EQ(kinds().first(), Kind::Off);
    EXPECT_EQ(kinds().count(Kind::Track), ownTracks);
    EXPECT_EQ(kinds().last(), Kind::Search);

    sheet.choose(rowOf(Kind::Search));
    // Busy and status are checked without waiting: choose() has to set both before the answer
    // arrives.
    EXPECT_TRUE(sheet.busy());
    EXPECT_EQ(sheet.status(), "Finding your title…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.searched(); }, 10000));
    ASSERT_EQ(sheet.hits().size(), 4) << sheet.status().toStdString();
    EXPECT_FALSE(kinds().contains(Kind::Search)) << "the search runs once per opening";
    const auto& first = sheet.rows()->rows()[rowOf(Kind::Hit)];
    EXPECT_EQ(first.label, "English");
    EXPECT_EQ(first.badge, "ENG");

    // A file that cannot be had: the hits stay, to try another.
    const std::string path = QUrl(sheet.hits()[0].url).path().toStdString();
    peers->faults().set(path, "status:404");
    // Created before the choice, so a close request at any time during the failed download is
    // counted; the same spy then waits for the successful one.
    QSignalSpy closing(&sheet, &SubtitleSheet::closeRequested);
    sheet.choose(rowOf(Kind::Hit));
    EXPECT_EQ(sheet.status(), "Downloading subtitle…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.busy(); }, 10000));
    EXPECT_EQ(sheet.status(), "Could not download that subtitle.");
    EXPECT_EQ(sheet.hits().size(), 4);
    EXPECT_EQ(kinds().count(Kind::Hit), 4);
    EXPECT_EQ(closing.count(), 0);

    // The next one (gzip, behind a redirector's link) loads into the player.
    QSignalSpy notices(Notices::instance(), &Notices::posted);
    sheet.choose(rowOf(Kind::Hit) + 1);
    ASSERT_TRUE(closing.wait(10000));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][1].toString(), "Subtitle loaded");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Finds the track by the downloaded file's name, then compares its id with the one in
            // use: being in the list is not enough.
            for (const QVariant& track : player->streamSubtitleTracks())
                if (track.toMap().value("title") == "Feature.2019.FRENCH.srt")
                    return player->currentSubtitleId() == track.toMap().value("id").toString();
            return false;
        },
        10000))
        << "the downloaded file is the track in use";

    // A new opening starts afresh.
    sheet.reset();
    EXPECT_TRUE(sheet.hits().isEmpty());
    EXPECT_EQ(kinds().last(), Kind::Search);
}

TEST_F(SubtitleSheetTest, SaysWhatWentWrongWithoutAnError)
{
    PlayerArgs args = movie(longMovie(), "8");
    args.title = "2012";
    auto player = playing(args);
    sheet.choose(rowOf(Kind::Search));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.searched(); }, 10000));
    EXPECT_EQ(sheet.status(), "Couldn't identify this title online.");
    // Looks through the whole request log, so the message must come from having no title to search
    // for and not from a failed lookup.
    for (const auto& request : peers->requests())
        EXPECT_EQ(request.path.find("/catalog/"), std::string::npos) << "nothing to ask for";

    // An episode is searched with its season and episode; an empty answer is
    // no subtitles.
    args.title = catalogueTitle(true);
    args.type = PlaybackKind::Episode;
    args.season = 2;
    args.episode = 3;
    // playing() points the sheet at the new player before the assignment destroys the old one.
    player = playing(args);
    // The fault needs the exact path, which contains the id. It is resolved with the same service
    // the sheet uses, so both ask for the same file, ending in ":2:3.json".
    const auto id = test::await(service.resolveImdb(args.title, true));
    ASSERT_TRUE(id.has_value());
    peers->faults().set("/velmora1-config/subtitles/series/" + id->toStdString() + ":2:3.json",
                        "empty");
    sheet.choose(rowOf(Kind::Search));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.searched(); }, 10000));
    EXPECT_EQ(sheet.status(), "No subtitles found.");
    // With no hits the status text takes the last row, and that row cannot be chosen.
    EXPECT_EQ(rowOf(Kind::Hit), -1);
    EXPECT_EQ(kinds().last(), Kind::Status);
    EXPECT_FALSE(sheet.choosable(rowOf(Kind::Status)));

    // "Off" is the choice while subtitles are off.
    player->subtitlesOff();
    // Waits, since the engine reports the change of track later. The loop then checks that no
    // other row is still marked beside "Off".
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.rows()->rows()[0].selected; }, 5000));
    for (const auto& row : sheet.rows()->rows())
        EXPECT_TRUE(row.kind == Kind::Off || !row.selected) << row.label.toStdString();
}

} // namespace
