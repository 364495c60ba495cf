/*
 * Tests the playlist settings page: first its text helpers with fixed times and sessions, then the
 * screen itself while it reloads the playlist, downloads the guide and changes the automatic
 * reload. An update returns while its work is still running, so the tests wait for the busy flag
 * to drop before they read the result. That result shows in three places: the message told, the
 * time kept in the preferences, and the catalogue or guide itself. The session is a process-wide
 * object that some tests change, so the fixture puts it back afterwards.
 */
#include "core/services/epg_guide.h"
#include "core/services/playlist_catalogue.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "faults.h"
#include "features/settings/screens/playlist_settings_screen.h"
#include "support/screens_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

class PlaylistSettingsTest : public test::ScreensTest
{
protected:
    // Declared before `guide` because members are initialised in order and the guide takes this
    // folder's path. Destruction runs the other way, so the folder outlives the guide.
    QTemporaryDir guideFolder;
    EpgGuide guide{guideFolder.path()};
    // A copy of the shared session, taken when the fixture is constructed and so before a test
    // body can change it.
    XtreamSession savedSession = *XtreamSession::instance();

    // Undoes changes such as a replaced epgUrl, which would otherwise reach later tests in the
    // same process.
    void TearDown() override
    {
        *XtreamSession::instance() = savedSession;
        ScreensTest::TearDown();
    }

    // The fixture's services with the notices and the guide swapped for ones the tests can
    // inspect. Both are pointers to objects the fixture holds, so a screen given them must not
    // outlive the test.
    Services withGuide()
    {
        Services own = services();
        own.notices = &pins->notices;
        own.guide = &guide;
        return own;
    }
    QString guideUrl(const char* path = "/guide/epg.xml.gz")
    {
        return QString::fromStdString(peers->baseUrl()) + path;
    }
    // Counts recorded requests whose action matches exactly, so "get_series" does not count
    // "get_series_info". A request without an action adds 0: the end check comes first and keeps
    // the iterator from being read.
    size_t listRequests(const std::string& action)
    {
        size_t n = 0;
        for (const auto& request : peers->requests()) {
            const auto a = request.query.find("action");
            n += a != request.query.end() && a->second == action;
        }
        return n;
    }
};

TEST(PlaylistSettingsText, ElapsedTimeDateAndChoices)
{
    // A fixed present, so that each case can sit exactly on a limit.
    const qint64 now = 1'800'000'000'000;
    const struct
    {
        // Units are rounded down: 3'599'000 ms is 59 minutes 59 seconds and reads "59m ago", one
        // second more reads "1h ago". A negative age, a time in the future, counts as just now.
        qint64 agoMs;
        const char* text;
    } agos[] = {{59'000, "just now"},   {60'000, "1m ago"},          {3'599'000, "59m ago"},
                {3'600'000, "1h ago"},  {86'340'000, "23h ago"},     {86'400'000, "1d ago"},
                {-120'000, "just now"}, {9 * 86'400'000LL, "9d ago"}};
    for (const auto& c : agos)
        EXPECT_EQ(PlaylistSettingsScreen::fmtAgo(now - c.agoMs, now), c.text) << c.agoMs;
    // 0 means no update was recorded and must not be shown as an age counted from 1970.
    EXPECT_EQ(PlaylistSettingsScreen::fmtAgo(0, now), "never");

    // Times close to midnight on either side check that the day does not slip; the day has no
    // leading zero.
    EXPECT_EQ(PlaylistSettingsScreen::fmtDate(QDateTime(QDate(2026, 3, 5), QTime(23, 30))),
              "Mar 5, 2026");
    EXPECT_EQ(PlaylistSettingsScreen::fmtDate(QDateTime(QDate(2027, 12, 31), QTime(0, 5))),
              "Dec 31, 2027");
}

TEST(PlaylistSettingsText, AccountCardAndExpiryWarning)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    XtreamSession trial;
    trial.username = "alice";
    trial.password = "s3cret";
    trial.status = "Active";
    trial.isTrial = true;
    trial.maxConnections = 2;
    trial.activeConnections = 1;
    trial.expiresAt = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
    // A copy of the full account with only the two optional values taken away, so a difference in
    // its rows comes from those alone.
    XtreamSession unknownCount = trial;
    unknownCount.activeConnections.reset();
    unknownCount.expiresAt.reset();
    XtreamSession empty;

    const auto values = [](const XtreamSession& session) {
        QStringList out;
        for (const auto& row : PlaylistSettingsScreen::accountRows(session))
            out.append(row.label + "=" + row.detail);
        return out;
    };
    // The password "s3cret" has six characters and shows as eight dots, so the row does not give
    // away its length.
    EXPECT_EQ(values(trial),
              QStringList({"Username=alice", "Password=••••••••", "Expires=Mar 5, 2026",
                           "Status=Active (trial)", "Connections=1 / 2 active"}));
    // For an account that exists, a missing count reads as 0 and a missing date as "No expiry".
    // The empty session below shows a dash in each row instead.
    EXPECT_EQ(values(unknownCount),
              QStringList({"Username=alice", "Password=••••••••", "Expires=No expiry",
                           "Status=Active (trial)", "Connections=0 / 2 active"}));
    EXPECT_EQ(values(empty),
              QStringList({"Username=—", "Password=—", "Expires=—", "Status=—", "Connections=—"}));
    // A playlist: where it comes from by its host (its address may carry the
    // account), and what it holds.
    XtreamSession playlist;
    // Only the host may appear in the rows: port, path and query are dropped, and the query here
    // holds the user and password.
    playlist.configure("http://iptv.example:8080/get.php?username=u&password=p", "", "");
    // Five entries: "One" is the channel, "F" the movie, and the two "S" episodes make one series.
    // "No address" is followed by the next #EXTINF instead of an address, so it is the one left
    // out.
    playlist.playlist = PlaylistCatalogue::build(
        m3u::parse("#EXTINF:-1,One\nhttp://a/1.ts\n#EXTINF:-1,No address\n#EXTINF:0,F\n"
                   "http://a/f.mkv\n#EXTINF:0,S S01E01\nhttp://a/s1.mkv\n#EXTINF:0,S S01E02\n"
                   "http://a/s2.mkv\n"));
    EXPECT_EQ(values(playlist), QStringList({"Playlist=iptv.example", "Channels=1", "Movies=1",
                                             "Series=1", "Left out=1"}));

    // From March 1, 12:00 to March 5, 9:00 is 3 days and 21 hours; only whole days are counted, so
    // it says 3.
    EXPECT_EQ(PlaylistSettingsScreen::expiryWarningFor(trial, now),
              "This account expires in 3 days. Contact your provider to renew it.");
    // One hour before the end is less than a whole day, which reads "today" and not "in 0 days".
    EXPECT_EQ(PlaylistSettingsScreen::expiryWarningFor(trial, trial.expiresAt->addSecs(-3600)),
              "This account expires today. Contact your provider to renew it.");
    EXPECT_EQ(PlaylistSettingsScreen::expiryWarningFor(trial, trial.expiresAt->addDays(1)),
              "This account has expired. Contact your provider to renew it.");
    // Ten days earlier the end is 13 days and 21 hours away, too far for a warning. An account
    // without an end date gets none either.
    EXPECT_EQ(PlaylistSettingsScreen::expiryWarningFor(trial, now.addDays(-10)), "");
    EXPECT_EQ(PlaylistSettingsScreen::expiryWarningFor(unknownCount, now), "");
}

TEST_F(PlaylistSettingsTest, UpdatePlaylistRunsOnceAtATimeAndShowsItsProgress)
{
    PlaylistSettingsScreen screen;
    screen.setServices(withGuide());
    EXPECT_TRUE(screen.lastUpdates().startsWith("Last playlist update: never   ·   "));
    // The delay keeps the reload running long enough for the second press to fall within it.
    peers->faults().set("/player_api.php?action=get_vod_streams", "delay:400");

    QStringList progress;
    // Gathers each text once and skips the empty one, which is what the property holds when no
    // reload is running.
    QObject::connect(&screen, &PlaylistSettingsScreen::playlistProgressChanged, &screen, [&] {
        if (!screen.playlistProgress().isEmpty() && !progress.contains(screen.playlistProgress()))
            progress.append(screen.playlistProgress());
    });
    // The busy flag is up before this call returns; that is what the second press runs into.
    screen.updatePlaylist();
    EXPECT_TRUE(screen.playlistBusy());
    screen.updatePlaylist(); // a second press while it runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.playlistBusy(); }, 20000));
    EXPECT_EQ(pins->told, QStringList({"Playlist updated"}));
    // One request for each list shows that the second press started no download of its own.
    EXPECT_EQ(listRequests("get_vod_streams"), 1u);
    EXPECT_EQ(listRequests("get_series"), 1u);
    EXPECT_FALSE(progress.isEmpty()) << "the reload says how far it has got";
    EXPECT_GT(store->prefs()->playlistLastUpdate(), 0);
    EXPECT_TRUE(screen.lastUpdates().startsWith("Last playlist update: just now"));
    EXPECT_EQ(screen.playlistProgress(), "");

    // Now the series list fails. The 5 is a marker: a run that wrongly recorded success would
    // replace it with the current time.
    peers->faults().set("/player_api.php?action=get_series", "status:500");
    store->prefs()->set("playlistLastUpdate", 5);
    screen.updatePlaylist();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.playlistBusy(); }, 20000));
    EXPECT_EQ(pins->told.last(), "Could not update playlist");
    EXPECT_EQ(store->prefs()->value("playlistLastUpdate", 0), 5) << "a failure keeps the last time";
    XtreamService* catalogue = XtreamService::instance();
    // Taken after the failed run and compared again after the cancelled one, so neither may empty
    // or shrink the index.
    const size_t titles = catalogue->vodIndex().size();
    EXPECT_TRUE(catalogue->indexReady()) << "a failure keeps the working catalogue";
    EXPECT_GT(titles, 0u);
    EXPECT_TRUE(QFile::exists(catalogue->indexPath(index::Kind::Movies)));

    // A download that hangs shows how far it got and can be cancelled.
    peers->faults().clear();
    // The earlier faults are cleared first, so the error on the series list can't end this run.
    // The hanging answer keeps it busy until it is cancelled.
    peers->faults().set("/player_api.php?action=get_vod_streams", "hang");
    screen.updatePlaylist();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screen.playlistProgress().startsWith("Downloading the movie list"); }, 5000))
        << screen.playlistProgress().toStdString();
    EXPECT_TRUE(screen.playlistProgress().endsWith("Press to cancel"));
    screen.cancelPlaylist();
    // Cancelling is not complete when cancelPlaylist() returns, so the busy flag is waited for
    // here too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.playlistBusy(); }, 5000));
    // Cancelling has its own message, apart from the one for a failure, but leaves the same things
    // untouched: index, number of titles and last update time.
    EXPECT_EQ(pins->told.last(), "Playlist update cancelled");
    EXPECT_TRUE(catalogue->indexReady());
    EXPECT_EQ(catalogue->vodIndex().size(), titles);
    EXPECT_EQ(store->prefs()->value("playlistLastUpdate", 0), 5);
}

TEST_F(PlaylistSettingsTest, UpdateEpgNeedsAGuideAddressAndReportsTheDownload)
{
    PlaylistSettingsScreen screen;
    screen.setServices(withGuide());
    // Without an address updateEpg() has to stop at once with a message, before it turns busy.
    XtreamSession::instance()->epgUrl.reset();
    screen.updateEpg();
    EXPECT_FALSE(screen.epgBusy()) << "no spinner without an address";
    EXPECT_EQ(pins->told, QStringList({"No XMLTV/EPG URL set for this server"}));

    XtreamSession::instance()->epgUrl = guideUrl();
    // Holds the answer back so that the busy state can be seen before the download ends.
    peers->faults().set("/guide/epg.xml.gz", "delay:300");
    QStringList progress;
    // Repeats are kept here, since the order is what counts: the first text must be about
    // downloading and the last about reading.
    QObject::connect(&screen, &PlaylistSettingsScreen::epgProgressChanged, &screen, [&] {
        if (!screen.epgProgress().isEmpty())
            progress.append(screen.epgProgress());
    });
    screen.updateEpg();
    EXPECT_TRUE(screen.epgBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.epgBusy(); }, 20000));
    EXPECT_EQ(pins->told.last(), "EPG updated");
    EXPECT_TRUE(guide.loaded());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress.first().startsWith("Downloading the guide… "))
        << progress.first().toStdString();
    EXPECT_TRUE(progress.last().startsWith("Reading the guide… ")) << progress.last().toStdString();
    // Megabytes are counted in millions of bytes with one decimal. A total of -1 means the size is
    // unknown, and then only the amount received is shown.
    EXPECT_EQ(EpgGuide::downloadText(12'400'000, 40'000'000),
              "Downloading the guide… 12.4 of 40.0 MB");
    EXPECT_EQ(EpgGuide::downloadText(500'000, -1), "Downloading the guide… 0.5 MB");
    // 30 of 120 is 25%. With a total of 0 there is nothing to divide by, so the percentage is left
    // out.
    EXPECT_EQ(EpgGuide::readingText(30, 120), "Reading the guide… 25%");
    EXPECT_EQ(EpgGuide::readingText(0, 0), "Reading the guide…");
    // Kept as stored, to be compared after the failed download below, which must not move it.
    const Json updated = store->prefs()->value("epgLastUpdate", 0);
    EXPECT_GT(updated.get<qint64>(), 0);

    XtreamSession::instance()->epgUrl = guideUrl("/guide/missing.xml");
    screen.updateEpg();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.epgBusy(); }, 20000));
    EXPECT_EQ(pins->told.last(), "Could not update EPG");
    EXPECT_EQ(store->prefs()->value("epgLastUpdate", 0), updated);
}

TEST_F(PlaylistSettingsTest, AutomaticReloadChoices)
{
    PlaylistSettingsScreen screen;
    screen.setServices(withGuide());
    // "hourly" is not among the values offered, so the row has to fall back to a label that
    // exists.
    store->prefs()->set("epgAuto", "hourly");
    EXPECT_EQ(screen.autoLabels()[screen.epgAuto()], "Off") << "an unknown value shows Off";

    // One spy for each row's signal, so a choice for one feed that also announced the other would
    // be noticed.
    QSignalSpy opened(&screen, &PlaylistSettingsScreen::pickerRequested);
    QSignalSpy playlistShown(&screen, &PlaylistSettingsScreen::playlistAutoChanged);
    QSignalSpy guideShown(&screen, &PlaylistSettingsScreen::epgAutoChanged);
    screen.openAuto(PlaylistSettingsScreen::Feed::Playlist);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(screen.pickerTitle(), "Auto-update playlist");
    EXPECT_EQ(screen.choices()->chosen(), 0);
    // choose() takes a row of the picker and is not told the feed, which the screen keeps from
    // openAuto(). Row 0 is Off, 2 stores "daily" and 3 stores "weekly".
    screen.choose(2);
    EXPECT_EQ(store->prefs()->value("playlistAuto", nullptr), "daily");
    EXPECT_EQ(screen.playlistAuto(), 2);
    EXPECT_EQ(playlistShown.size(), 1);
    EXPECT_EQ(guideShown.size(), 0) << "only the row that changed is told";
    screen.openAuto(PlaylistSettingsScreen::Feed::Guide);
    EXPECT_EQ(screen.pickerTitle(), "Auto-update EPG");
    screen.choose(3);
    EXPECT_EQ(store->prefs()->value("epgAuto", nullptr), "weekly");
    EXPECT_EQ(screen.epgAuto(), 3);
    EXPECT_EQ(guideShown.size(), 1);
    screen.choose(1); // a picker already answered takes no second choice
    EXPECT_EQ(screen.epgAuto(), 3);
}

} // namespace
