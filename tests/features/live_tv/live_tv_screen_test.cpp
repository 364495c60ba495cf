#include "core/services/epg_guide.h"
#include "core/services/xtream_service.h"
#include "faults.h"
#include "live_tv_fixture.h"

using namespace velmora;
using namespace std::chrono_literals;
using test::LiveTvScreenTest;
using Phase = LiveTvScreen::KeyPhase;

namespace {

TEST_F(LiveTvScreenTest, TheStartCategory)
{
    {
        auto screen = openScreen();
        ASSERT_GE(screen->categories().size(), 3);
        EXPECT_EQ(screen->categories()[0].name, "★ Favorites");
        EXPECT_EQ(screen->categories()[1].name, "🕒 Recent");
        EXPECT_EQ(screen->selectedCategory(), 2) << "nothing stored: the first provider category";
        EXPECT_GT(screen->channelCount(), 0);
        const QString first = screen->channels().first().id;
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->previewChannelId() == first; }, 3000));
    }
    store->toggleFavorite({"1003", ContentKind::Channel, "Fav", std::nullopt});
    EXPECT_EQ(openScreen()->selectedCategory(), 0) << "a favourite channel: Favorites";
    store->addRecentChannel({"1005", ContentKind::Channel, "Recent one", std::nullopt});
    {
        auto screen = openScreen();
        EXPECT_EQ(screen->selectedCategory(), 1) << "resume on the recent channels";
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->previewChannelId() == "1005"; }, 3000));
        EXPECT_TRUE(screen->channels().first().streamUrl.endsWith("/1005.ts"));
    }
    // A kept channel keeps its id, name and logo only: the guide's id and the
    // catch-up archive come from the account's live list.
    const QList<Channel> live = test::await(XtreamService::instance()->getLiveStreams(""));
    const auto withArchive = std::find_if(live.begin(), live.end(), [](const Channel& c) {
        return c.tvArchive && c.archiveDays > 0 && c.epgChannelId && !c.epgChannelId->isEmpty();
    });
    ASSERT_NE(withArchive, live.end());
    store->addRecentChannel({withArchive->id, ContentKind::Channel, "Kept", std::nullopt});
    {
        auto screen = openScreen();
        ASSERT_EQ(screen->selectedCategory(), 1);
        const Channel shown = screen->channels().first();
        EXPECT_EQ(shown.id, withArchive->id);
        EXPECT_EQ(shown.epgChannelId, withArchive->epgChannelId);
        EXPECT_TRUE(shown.tvArchive);
        EXPECT_EQ(shown.archiveDays, withArchive->archiveDays);
    }

    store->prefs()->set("resumeLast", false);
    EXPECT_EQ(openScreen()->selectedCategory(), 0);

    const int all = int(openScreen()->categories().size());
    store->prefs()->set("hideAdult", true);
    EXPECT_EQ(openScreen()->categories().size(), all - 1) << "the adult category is hidden";

    ContentCache::instance()->clear();
    peers->faults().setAnswer("/player_api.php?action=get_live_categories", 200, "[]");
    store->toggleFavorite({"1003", ContentKind::Channel, "Fav", std::nullopt}); // no favourite now
    auto bare = openScreen();
    EXPECT_EQ(bare->categories().size(), 2);
    EXPECT_EQ(bare->selectedCategory(), 0);
}

// A category whose list could not be fetched says why, not "No channels";
// OK on the guide asks again, and the list then shows.
TEST_F(LiveTvScreenTest, AFailedCategorySaysWhyAndOkAsksAgain)
{
    // Set before the screen opens, so the very first list already fails. The store holds no
    // favourite or recent channel, hence category 2.
    peers->faults().set("/player_api.php?action=get_live_streams", "status:500");
    auto screen = openScreen();
    ASSERT_EQ(screen->selectedCategory(), 2);
    EXPECT_EQ(screen->channelCount(), 0);
    EXPECT_EQ(screen->channelsError(), "The provider answered with an error");

    // The empty guide leaves the keys in the categories: OK there asks again.
    ASSERT_TRUE(screen->sidebarOpen());
    screen->keyDown(Qt::Key_Return, false);
    screen->keyUp(Qt::Key_Return);
    // The provider still fails, so the second try ends with the same message. What has changed is
    // the sidebar: this OK closed it, so the next one goes to the guide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->channelsLoading(); }, 5000));
    EXPECT_EQ(screen->channelsError(), "The provider answered with an error");
    EXPECT_FALSE(screen->sidebarOpen());

    // In the guide, OK asks again too, and the list shows.
    peers->faults().clear();
    screen->keyDown(Qt::Key_Return, false);
    screen->keyUp(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->channelCount() > 0; }, 5000));
    EXPECT_EQ(screen->channelsError(), "");
    // On a channel row a short OK enters full screen, as TheKeyMap shows. This press found an
    // empty list and was spent on the new request.
    EXPECT_FALSE(screen->fullscreen()) << "the press asked again, nothing more";
}

// A channel the provider refuses shows why in full screen, never the last
// channel's picture under its name; OK asks again once it is served.
TEST_F(LiveTvScreenTest, AChannelThatCannotPlayShowsWhyInFullScreen)
{
    auto screen = openScreen();
    ASSERT_GE(screen->channelCount(), 2);
    const Channel refused = screen->channels()[1];
    // The fault is keyed by the path of this one stream. Row 0 still plays as the preview, so
    // there is a last picture that must not stay behind the message.
    const std::string path = QUrl(refused.streamUrl).path().toStdString();
    peers->faults().set(path, "refuse:1000");
    screen->doubleTapRow(1);
    ASSERT_TRUE(screen->fullscreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->playError().isEmpty(); }, 15000));
    EXPECT_EQ(screen->playError(), "The provider refused this channel.");
    EXPECT_EQ(screen->previewChannelId(), refused.id);
    EXPECT_FALSE(screen->engine()->isPlaying()) << "nothing plays behind the message";

    peers->faults().clear();
    screen->keyDown(Qt::Key_Return, false);
    EXPECT_TRUE(screen->fullscreen()) << "OK retries, it does not leave";
    // Checked with no wait after the press: the message goes at once, before the stream has been
    // opened again. The position passing 0 then shows that the channel really plays.
    EXPECT_EQ(screen->playError(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->engine()->position() > 0; }, 15000));
    EXPECT_EQ(screen->playError(), "");
}

// A channel that never answers is told as not responding once the open has
// waited long enough; OK opens it again.
TEST_F(LiveTvScreenTest, AChannelThatNeverAnswersIsToldInFullScreen)
{
    LiveTvScreen::Timings timings{100ms, 200ms, 300ms};
    // The first three values are openScreen's usual ones; only the wait for a silent stream is set
    // here. At 1.5 s it ends well inside the 10 s allowed for the message below.
    timings.openTimeout = 1500ms;
    auto screen = openScreen(timings);
    ASSERT_GE(screen->channelCount(), 2);
    const Channel silent = screen->channels()[1];
    peers->faults().set(QUrl(silent.streamUrl).path().toStdString(), "hang");
    screen->doubleTapRow(1);
    ASSERT_TRUE(screen->fullscreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->playError().isEmpty(); }, 10000));
    EXPECT_EQ(screen->playError(), "This channel isn't responding.");

    peers->faults().clear();
    screen->keyDown(Qt::Key_Return, false);
    EXPECT_EQ(screen->playError(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->engine()->position() > 0; }, 15000));
    QTest::qWait(2000); // past the open's wait: a channel that plays is not told
    EXPECT_EQ(screen->playError(), "");
}

// The cursor moves at once, while the preview waits until it rests. The rows crossed on the way
// still get their guide data, each with a single fetch.
TEST_F(LiveTvScreenTest, MovingPreviewsWhereTheCursorRests)
{
    auto screen = openScreen();
    const QList<Channel> channels = screen->channels();
    ASSERT_GE(channels.size(), 6);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->previewChannelId() == channels[0].id; }, 3000));

    screen->moveChannel(-1);
    EXPECT_EQ(screen->focusedIndex(), 0) << "Up at the first row changes nothing";

    // The three moves follow each other without running the event loop, so no preview can open
    // between them. The 50 ms pause after them is shorter than each of the fixture's timings (100,
    // 200 and 300 ms).
    screen->moveChannel(+1);
    screen->moveChannel(+1);
    screen->moveChannel(+1);
    EXPECT_EQ(screen->focusedIndex(), 3);
    QTest::qWait(50);
    EXPECT_EQ(screen->previewChannelId(), channels[0].id) << "nothing opens while moving";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return screen->previewChannelId() == channels[3].id; }, 3000));

    // Guide data: each visited row asked once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->hasGuide(channels[3].id); }, 5000));
    // One fetch may take one or two requests, so the expected count is measured on row 3 and not
    // written as a number. The rows before it must show the same count; double would mean they
    // were fetched twice.
    const size_t once = guideRequestsFor(channels[3].id);
    EXPECT_GT(once, 0u);
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(guideRequestsFor(channels[i].id), once) << "row " << i << " asked once";
    EXPECT_EQ(guideRequestsFor(channels[5].id), 0u) << "rows not visited are not asked";
    screen->ensureEpg(channels[3]);
    screen->ensureEpg(channels[2]);
    // Gives a wrongly repeated request time to reach the provider's log. Without the pause the
    // count would be read too early to show it.
    QTest::qWait(100);
    EXPECT_EQ(guideRequestsFor(channels[3].id), once) << "loaded data is not asked again";
}

// Rows asked for while the provider is slow: four requests at a time, the
// rest wait their turn, and every one is answered in the end.
TEST_F(LiveTvScreenTest, AtMostFourGuideRequestsAtATime)
{
    auto screen = openScreen();
    const QList<Channel> channels = screen->channels();
    ASSERT_GE(channels.size(), 7);
    // Requests made while opening take slots too. They must be finished first, or the four counted
    // below could include them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->guideRequests() == 0; }, 5000));
    // The delay keeps the requests open. The count is read right after the loop, when six rows
    // have been asked for: four are running and two are waiting.
    slowGuide(400);
    for (int i = 1; i < 7; ++i)
        screen->ensureEpg(channels[i]);
    EXPECT_EQ(screen->guideRequests(), 4) << "the others wait";
    int most = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The condition is called again and again while qWaitFor polls, so it doubles as a
            // sampler of the highest count seen. Row 0 is among the seven rows awaited because
            // opening the screen had already asked for it.
            most = std::max(most, screen->guideRequests());
            return haveGuides(*screen, channels, 0, 7);
        },
        10000));
    EXPECT_LE(most, 4);
}

// A category of hundreds of channels.
class LiveTvManyChannels : public LiveTvScreenTest
{
protected:
    LiveTvManyChannels() : LiveTvScreenTest(options()) {}
    // Static because its result is passed to the base class constructor, which runs before this
    // object's own part exists.
    static peers::PeersOptions options()
    {
        peers::PeersOptions many;
        many.channels = 600; // 300 in the first category
        return many;
    }
};

// A held Down through a slow provider's guide: the rows passed by are not
// asked for, so the rows where the key stops fill at once, and never more
// than four requests run.
TEST_F(LiveTvManyChannels, RowsScrolledPastAreNotAskedFor)
{
    auto screen = openScreen();
    const QList<Channel> channels = screen->channels();
    ASSERT_GE(channels.size(), 250);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->guideRequests() == 0; }, 5000));
    slowGuide(300);
    // guideRequestsFor counts over the whole request log, so the requests made while opening are
    // removed before the scroll is measured.
    peers->clearRequests();
    int most = 0;
    constexpr int kStop = 200, kShown = 12;
    // Each step lasts about 15 ms and showRows includes its last row, so a row is in view for 13
    // steps, about 195 ms. An answer takes at least 300 ms, so a row passed by is gone before it
    // could be filled.
    for (int first = 0; first <= kStop; ++first) {
        screen->showRows(first, first + kShown);
        QTest::qWait(15);
        most = std::max(most, screen->guideRequests());
    }
    EXPECT_LE(most, 4);
    // Thirteen rows, four at a time, take four rounds; at one or two delayed requests each, that
    // is about 1.2 to 2.4 s. Working through the 200 rows passed by first would take 50 rounds, at
    // least 15 s, and miss the 6 s limit.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return haveGuides(*screen, channels, kStop, kStop + kShown); }, 6000))
        << "the rows in view are not behind those passed by";
    int asked = 0;
    // The last 30 rows before the stop are left out of the count. Of the 170 that remain, fewer
    // than 85 may have been asked for, and a row counts once however many requests it took.
    for (int row = 0; row < kStop - 30; ++row)
        asked += guideRequestsFor(channels[row].id) > 0;
    EXPECT_LT(asked, (kStop - 30) / 2) << "most rows passed by were never asked for";

    // Answers on their way for rows that leave the view are given up: they
    // are never stored, and the rows now in view are asked at once.
    slowGuide(1500);
    // Rows 280 to 283 are exactly four, enough to fill the four slots, and none of them was in
    // view before.
    constexpr int kFar = 280;
    screen->showRows(kFar, kFar + 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->guideRequests() == 4; }, 2000))
        << "asked once the list rests";
    QTest::qWait(200);
    // The answers are due 1500 ms after the requests. The pause of 200 ms and the limit of 800 ms
    // below end at about 1000 ms, so a count of 0 by then can only mean that the requests were
    // dropped.
    screen->showRows(kStop, kStop + kShown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->guideRequests() == 0; }, 800))
        << "given up at once, long before their answers (the rows in view have theirs)";
    // Waits past the time the 1500 ms answers were due, so that a late one would have been stored
    // by now if it were still accepted.
    QTest::qWait(2000);
    for (int row = kFar; row < kFar + 4; ++row)
        EXPECT_FALSE(screen->hasGuide(channels[row].id)) << "row " << row << " was given up";
}

// A remote's channel keys (Page Up/Down): a page of the rows in view on the
// guide, stopping at the ends; one channel at a time in full screen.
TEST_F(LiveTvManyChannels, PageKeysMoveAPageOnTheGuideAndAChannelInFullScreen)
{
    auto screen = openScreen();
    const int count = screen->channelCount();
    ASSERT_GE(count, 250);
    if (screen->sidebarOpen())
        screen->onKey(Qt::Key_Right, Phase::Down);
    screen->showRows(0, 10); // ten whole rows and a part of the eleventh
    EXPECT_TRUE(screen->onKey(Qt::Key_PageDown, Phase::Down));
    EXPECT_EQ(screen->focusedIndex(), 10);
    EXPECT_TRUE(screen->onKey(Qt::Key_PageDown, Phase::Repeat));
    EXPECT_EQ(screen->focusedIndex(), 20);
    EXPECT_TRUE(screen->onKey(Qt::Key_PageUp, Phase::Down));
    EXPECT_EQ(screen->focusedIndex(), 10);
    for (int i = 0; i < 3; ++i)
        screen->onKey(Qt::Key_PageUp, Phase::Repeat);
    EXPECT_EQ(screen->focusedIndex(), 0) << "stops at the first row";
    for (int i = 0; i < count / 10 + 2; ++i)
        screen->onKey(Qt::Key_PageDown, Phase::Repeat);
    EXPECT_EQ(screen->focusedIndex(), count - 1) << "stops at the last row";

    screen->onKey(Qt::Key_PageUp, Phase::Down);
    const int before = screen->focusedIndex();
    screen->enterFullscreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->fullscreen(); }, 3000));
    EXPECT_TRUE(screen->onKey(Qt::Key_PageUp, Phase::Down));
    EXPECT_EQ(screen->focusedIndex(), before + 1) << "channel up: the next number";
    EXPECT_TRUE(screen->onKey(Qt::Key_PageDown, Phase::Down));
    EXPECT_TRUE(screen->onKey(Qt::Key_ChannelDown, Phase::Down));
    EXPECT_EQ(screen->focusedIndex(), before - 1);
    EXPECT_TRUE(screen->fullscreen());
}

// Where the XMLTV guide covers a channel, its programmes are shown and the provider's short EPG
// isn't asked. This test uses the process-wide guide, and signs in to another account and waits
// for the guide to load before the screen opens.
TEST_F(LiveTvScreenTest, TheXmltvGuideWins)
{
    // services() copies this pointer when openScreen calls it, so it has to be set before the
    // screen is made.
    guide = EpgGuide::instance();
    test::await(AuthService::instance()->login(QString("velmora-main"), "demo", "demo"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !EpgGuide::instance()->loading(); }, 20000));
    ASSERT_TRUE(EpgGuide::instance()->loaded());
    peers->clearRequests();

    auto screen = openScreen();
    const QList<Channel> channels = screen->channels();
    for (int i = 1; i < std::min<qsizetype>(channels.size(), 6); ++i)
        screen->moveChannel(+1);
    int covered = 0;
    for (int i = 0; i < std::min<qsizetype>(channels.size(), 6); ++i) {
        const Channel& channel = channels[i];
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->hasGuide(channel.id); }, 5000)) << i;
        // A channel with catch-up has its ended programmes as well.
        const QDateTime now = QDateTime::currentDateTime();
        // The third argument reaches back to the start of the channel's archive. No value means
        // that the guide doesn't cover the channel; such rows are skipped, and the count after the
        // loop makes sure that not all were.
        const auto fromXmltv =
            EpgGuide::instance()->forChannel(channel.epgChannelId, now, channel.archiveStart(now));
        if (!fromXmltv)
            continue;
        ++covered;
        EXPECT_EQ(guideRequestsFor(channel.id), 0u) << "row " << i << ": no short EPG request";
        const QList<EpgEntry> shown = screen->programmesFor(channel);
        ASSERT_FALSE(shown.isEmpty());
        // The screen may hold fewer programmes than the guide, so only as many are compared, from
        // the first on.
        EXPECT_TRUE(shown == fromXmltv->mid(0, shown.size())) << "row " << i;
        EXPECT_EQ(shown.first().stop < now, channel.tvArchive) << "row " << i;
    }
    EXPECT_GT(covered, 0) << "the stand-in guide covers some of these channels";
}

// Rows filled by the provider before the XMLTV guide came: the rows in view
// take the guide's programmes as soon as it has loaded.
TEST_F(LiveTvScreenTest, ALateGuideReplacesWhatTheProviderSaid)
{
    QTemporaryDir lateFolder;
    // A guide that is still empty, so the programmes awaited in the first six rows can only be the
    // provider's. It's declared before the screen, which holds a pointer to it, and so outlives
    // it.
    EpgGuide late(lateFolder.path());
    guide = &late;
    auto screen = openScreen();
    const QList<Channel> channels = screen->channels();
    ASSERT_GE(channels.size(), 6);
    // The last row is included here but not in haveGuides: 0 to 5 here and 0 to 6 below name the
    // same six rows.
    screen->showRows(0, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return haveGuides(*screen, channels, 0, 6); }, 5000));
    test::await(late.loadFromUrl(QString::fromStdString(peers->baseUrl()) + "/guide/epg.xml"));
    ASSERT_TRUE(late.loaded());
    int covered = 0;
    for (int i = 0; i < 6; ++i) {
        const QDateTime now = QDateTime::currentDateTime();
        const auto fromXmltv =
            late.forChannel(channels[i].epgChannelId, now, channels[i].archiveStart(now));
        if (!fromXmltv)
            continue;
        ++covered;
        // Read with no further wait once the load has ended, so the rows must already hold the
        // guide's programmes by then.
        const QList<EpgEntry> shown = screen->programmesFor(channels[i]);
        ASSERT_FALSE(shown.isEmpty()) << "row " << i;
        EXPECT_TRUE(shown == fromXmltv->mid(0, shown.size())) << "row " << i;
    }
    EXPECT_GT(covered, 0) << "the stand-in guide covers some of these channels";
}

// Digits collect in a buffer that is committed by itself after a pause, or at once by
// commitNumber. Numbers count from 1: 3 goes to index 2, while 0 and 2345 match no row, leave the
// cursor where it is and post a message.
TEST_F(LiveTvScreenTest, ChannelNumbersAreRowPositions)
{
    auto screen = openScreen();
    const int rows = screen->channelCount();
    ASSERT_LT(rows, 2345);
    for (QChar digit : QString("12345"))
        screen->onDigit(digit);
    EXPECT_EQ(screen->numberBuffer(), "2345") << "the last four digits";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->numberBuffer().isEmpty(); }, 2000));
    EXPECT_EQ(screen->focusedIndex(), 0) << "no row 2345";
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(posted.last()[1], "No channel 2345");

    screen->onDigit('0');
    screen->commitNumber();
    EXPECT_EQ(screen->focusedIndex(), 0) << "row 0 does not exist";
    EXPECT_EQ(posted.last()[1], "No channel 0");

    screen->onDigit('3');
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->focusedIndex() == 2; }, 2000));
}

TEST_F(LiveTvScreenTest, TheKeyMap)
{
    auto screen = openScreen();
    const int category = screen->selectedCategory();
    EXPECT_TRUE(screen->sidebarOpen());
    EXPECT_FALSE(screen->onKey(Qt::Key_5, Phase::Down)) << "digits do not go to the sidebar";

    EXPECT_TRUE(screen->onKey(Qt::Key_Down, Phase::Down));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->selectedCategory() == category + 1; }, 3000));
    EXPECT_TRUE(screen->onKey(Qt::Key_Up, Phase::Repeat));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->selectedCategory() == category; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->channelCount() > 2; }, 3000));

    // The rest of an OK held through the sign-in page chooses nothing here.
    EXPECT_TRUE(screen->onKey(Qt::Key_Return, Phase::Repeat));
    EXPECT_TRUE(screen->sidebarOpen());
    EXPECT_TRUE(screen->onKey(Qt::Key_Right, Phase::Down));
    EXPECT_FALSE(screen->sidebarOpen());
    EXPECT_EQ(screen->selectedCategory(), category) << "closing the sidebar keeps the selection";
    EXPECT_TRUE(screen->onKey(Qt::Key_Down, Phase::Down));
    EXPECT_EQ(screen->focusedIndex(), 1);
    EXPECT_FALSE(screen->onKey(Qt::Key_A, Phase::Down)) << "other keys go on";
    EXPECT_FALSE(screen->onKey(Qt::Key_Down, Phase::Up));

    // A short OK goes full screen; there Up/Down change channels, Back leaves.
    EXPECT_TRUE(screen->onKey(Qt::Key_Return, Phase::Down));
    EXPECT_TRUE(screen->onKey(Qt::Key_Return, Phase::Repeat));
    EXPECT_TRUE(screen->onKey(Qt::Key_Return, Phase::Up));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->fullscreen(); }, 3000));
    EXPECT_EQ(store->recentChannels().first().id, screen->channels()[1].id);
    EXPECT_TRUE(screen->onKey(Qt::Key_Down, Phase::Down));
    EXPECT_EQ(screen->focusedIndex(), 2);
    EXPECT_TRUE(screen->onKey(Qt::Key_F, Phase::Down)) << "swallowed in full screen";
    EXPECT_FALSE(store->isFavorite(screen->channels()[2].id));
    EXPECT_TRUE(screen->onKey(Qt::Key_Escape, Phase::Down));
    EXPECT_FALSE(screen->fullscreen());

    // A long OK opens the channel menu instead.
    screen->onKey(Qt::Key_Select, Phase::Down);
    QTest::qWait(350);
    screen->onKey(Qt::Key_Select, Phase::Up);
    EXPECT_EQ(screen->channelMenu().value("channelId"), screen->channels()[2].id);
    EXPECT_FALSE(screen->fullscreen());
    screen->dismissChannelMenu();
    EXPECT_TRUE(screen->onKey(Qt::Key_Menu, Phase::Down)) << "a remote's menu key opens it too";
    EXPECT_EQ(screen->channelMenu().value("channelId"), screen->channels()[2].id);
    screen->dismissChannelMenu();

    posted.clear();
    EXPECT_FALSE(screen->detail()["favorite"].toBool());
    EXPECT_TRUE(screen->onKey(Qt::Key_F, Phase::Down));
    EXPECT_TRUE(store->isFavorite(screen->channels()[2].id));
    EXPECT_TRUE(screen->detail()["favorite"].toBool()) << "the detail panel's star fills";
    EXPECT_TRUE(screen->onKey(Qt::Key_F, Phase::Down));
    ASSERT_EQ(posted.count(), 2);
    EXPECT_EQ(posted[0][1], "Added to Favorites");
    EXPECT_EQ(posted[1][1], "Removed from Favorites");
    EXPECT_EQ(posted[0][2], 1200);

    while (screen->programmeIndex() > 0) // back through what a catch-up archive keeps
        EXPECT_TRUE(screen->onKey(Qt::Key_Left, Phase::Repeat));
    QTest::qWait(150); // a fresh press, not the end of a hold
    EXPECT_TRUE(screen->onKey(Qt::Key_Left, Phase::Down));
    EXPECT_TRUE(screen->sidebarOpen()) << "Left on the first programme opens the sidebar";
    EXPECT_TRUE(screen->onKey(Qt::Key_Return, Phase::Down));
    EXPECT_FALSE(screen->sidebarOpen());
    EXPECT_TRUE(screen->onKey(Qt::Key_Return, Phase::Up));
    QTest::qWait(100);
    EXPECT_FALSE(screen->fullscreen())
        << "the release of the OK that closed the sidebar is ignored";
    EXPECT_TRUE(screen->onKey(Qt::Key_Back, Phase::Down));
    EXPECT_TRUE(screen->sidebarOpen());
}

TEST_F(LiveTvScreenTest, FavouritesListReloadsWhenOneLeaves)
{
    store->toggleFavorite({"1002", ContentKind::Channel, "Two", std::nullopt});
    store->toggleFavorite({"1001", ContentKind::Channel, "One", std::nullopt});
    store->prefs()->set("resumeLast", false);
    auto screen = openScreen();
    ASSERT_EQ(screen->selectedCategory(), 0);
    ASSERT_EQ(screen->channelCount(), 2);
    screen->moveChannel(+1);
    screen->toggleFavoriteFocused();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->channelCount() == 1; }, 3000));
    EXPECT_EQ(screen->focusedIndex(), 0);
    EXPECT_EQ(screen->channels().first().id, "1001");
}

// While one category loads, a move onto a locked one whose PIN is refused
// leaves the loading one to finish: no spinner stays over the old rows.
TEST_F(LiveTvScreenTest, ARefusedPinDoesNotStrandTheLoadingCategory)
{
    auto screen = openScreen();
    const Category slow = screen->categories()[4];
    const Category locked = screen->categories()[5];
    store->toggleCatLock(LockKind::LiveCategory, locked.id);
    peers->faults().set("/player_api.php?category_id=" + slow.id.toStdString(), "delay:400");
    auto loading = screen->selectCategory(4);
    EXPECT_TRUE(screen->channelsLoading());
    pins->replies = {false};
    test::await(screen->selectCategory(5));
    test::await(std::move(loading));
    EXPECT_FALSE(screen->channelsLoading());
    EXPECT_EQ(screen->selectedCategory(), 4);
    EXPECT_GT(screen->channelCount(), 0);
}

TEST_F(LiveTvScreenTest, LockedCategoriesAndChannels)
{
    auto screen = openScreen();
    const Category locked = screen->categories()[3];
    store->toggleCatLock(LockKind::LiveCategory, locked.id);
    pins->replies = {false};
    test::await(screen->selectCategory(3));
    EXPECT_EQ(screen->selectedCategory(), 2) << "a refused PIN keeps the selection";
    pins->replies = {true};
    test::await(screen->selectCategory(3));
    EXPECT_EQ(screen->selectedCategory(), 3);
    test::await(screen->selectCategory(3));
    EXPECT_EQ(pins->prompts.size(), 2) << "unlocked for the rest of the run";

    // A locked channel is never previewed, and full screen asks for the PIN.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->channelCount() > 1; }, 3000));
    const Channel second = screen->channels()[1];
    store->toggleCatLock(LockKind::Channel, second.id);
    screen->moveChannel(+1);
    QTest::qWait(300);
    EXPECT_EQ(screen->previewChannelId(), std::nullopt);
    EXPECT_TRUE(screen->detail()["locked"].toBool()) << "the preview says why it is black";
    EXPECT_EQ(screen->detail()["channelLine"], "2 · " + second.name);
    pins->replies = {false};
    test::await(screen->enterFullscreen());
    EXPECT_FALSE(screen->fullscreen());
    // With the PIN it plays full screen, and back on the guide its preview
    // is told as unlocked.
    QSignalSpy detail(screen.get(), &LiveTvScreen::detailChanged);
    pins->replies = {true};
    test::await(screen->enterFullscreen());
    ASSERT_TRUE(screen->fullscreen());
    screen->exitFullscreen();
    EXPECT_FALSE(screen->detail()["locked"].toBool());
    EXPECT_GT(detail.count(), 0) << "the panel is told";

    posted.clear();
    pins->replies = {true};
    test::await(screen->toggleCategoryLock(3));
    EXPECT_FALSE(store->isCatLocked(LockKind::LiveCategory, locked.id));
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted[0][1].toString(), locked.name + " unlocked");
    test::await(screen->toggleCategoryLock(0));
    EXPECT_EQ(posted.count(), 1) << "pseudo-categories have no lock";
}

// The window covers two hours (7200 s) and moves only when the focused programme starts outside
// it. From 20:00, a programme at 22:00 leaves it in place, while one at 22:40 moves it to 22:30.
TEST_F(LiveTvScreenTest, MovingAlongARowMovesTheWindow)
{
    auto screen = openScreen();
    screen->onKey(Qt::Key_Right, Phase::Down); // close the sidebar
    const Channel channel = screen->channels().first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->hasGuide(channel.id); }, 5000));
    const QList<EpgEntry> programmes = screen->programmesFor(channel);
    ASSERT_GE(programmes.size(), 3);
    const QDateTime start = screen->windowStart();
    const QVariantList blocks =
        screen->rows()->index(0).data(GuideRowModel::ProgrammesRole).toList();
    ASSERT_FALSE(blocks.isEmpty()) << "the current programme is drawn";
    EXPECT_EQ(blocks.first().toMap().value("index"), 0);
    for (int i = 1; i < programmes.size(); ++i) {
        screen->moveProgramme(+1);
        const QDateTime focused = programmes[i].start;
        if (focused < start || start.secsTo(focused) > 7200) {
            EXPECT_EQ(screen->windowStart(), LiveTvScreen::floor30(focused));
            return;
        }
        EXPECT_EQ(screen->windowStart(), start) << "inside the window it stays";
    }
    // Reached only if no programme started outside the window, in which case the move was never
    // tested.
    ADD_FAILURE() << "the guide holds no programme beyond the window";
}

// OK held (as HeldKeys hands it on: one press, repeats, one release). The
// hold counts from its first key-down, opens the menu once, and the rest of
// it chooses nothing.
TEST_F(LiveTvScreenTest, AHeldOkOpensTheMenuOnce)
{
    using Phase = LiveTvScreen::KeyPhase;
    auto tv = openScreen(); // long press: 300 ms
    tv->onKey(Qt::Key_Right, Phase::Down);
    ASSERT_FALSE(tv->sidebarOpen());
    const QString focused = tv->focusedChannel()->id;
    // Sends the press and a repeat every 40 ms but no release, which is left to the caller. 520 ms
    // gives 13 repeats and passes the long press of 300 ms; 200 ms gives five and stays below it.
    const auto hold = [&](int ms) {
        tv->onKey(Qt::Key_Return, Phase::Down);
        for (int at = 40; at <= ms; at += 40) {
            QTest::qWait(40);
            tv->onKey(Qt::Key_Return, Phase::Repeat);
        }
    };

    hold(520);
    EXPECT_EQ(tv->channelMenu().value("channelId"), focused) << "opened while still held";
    EXPECT_TRUE(tv->okHeld());
    tv->onKey(Qt::Key_Return, Phase::Up);
    EXPECT_FALSE(tv->okHeld());
    EXPECT_FALSE(tv->fullscreen()) << "the end of the hold runs nothing";
    EXPECT_FALSE(tv->channelMenu().isEmpty()) << "the menu stays open";
    tv->dismissChannelMenu();

    // Shorter than the long press: one short press.
    hold(200);
    tv->onKey(Qt::Key_Return, Phase::Up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tv->fullscreen(); }, 3000));
    EXPECT_TRUE(tv->channelMenu().isEmpty());
}

// The guide stays live: each minute moves the now-line and the detail's
// minutes; a window that follows now moves on at the half hour.
TEST_F(LiveTvScreenTest, TheGuideMovesWithTheClock)
{
    // Near the stand-in guide's own time, 1 min 50 s before a half hour.
    const QDateTime base = LiveTvScreen::floor30(QDateTime::currentDateTime());
    QDateTime clock = base.addSecs(28 * 60 + 10);
    auto tv = openScreen();
    // The lambda refers to the local variable, so assigning to clock moves the screen's time.
    // openScreen had already opened on the real clock, which is why the screen is opened again.
    tv->setClock([&] { return clock; });
    tv->open(); // again, on this clock
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tv->loading() && tv->channelCount() > 0; }, 5000));
    const QDateTime start = tv->windowStart();
    ASSERT_EQ(start, base);
    const double line = tv->nowMinutes();
    QSignalSpy window(tv.get(), &LiveTvScreen::windowChanged);
    QSignalSpy detail(tv.get(), &LiveTvScreen::detailChanged);

    clock = clock.addSecs(60);
    // Called directly in place of waiting for a real minute. At 29:10 past the base the window
    // start is unchanged, so the now-line moves by exactly one minute.
    tv->minuteTick();
    EXPECT_EQ(tv->nowMinutes(), line + 1);
    EXPECT_GE(window.size(), 1);
    EXPECT_GE(detail.size(), 1);
    EXPECT_EQ(tv->windowStart(), start) << "still inside its half hour";

    clock = clock.addSecs(120); // 20:31
    tv->minuteTick();
    const QDateTime next = base.addSecs(30 * 60);
    EXPECT_EQ(tv->windowStart(), next) << "following now";

    // Moved by the user to later: it stays where it was put.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tv->hasGuide(tv->focusedChannel()->id); }, 5000));
    // Steps right until the window leaves the current half hour. The limit of 40 ends the loop if
    // it never does, and the check below then fails.
    for (int i = 0; i < 40 && tv->windowStart() == next; ++i)
        tv->onKey(Qt::Key_Right, LiveTvScreen::KeyPhase::Down);
    const QDateTime later = tv->windowStart();
    ASSERT_NE(later, next);
    clock = clock.addSecs(60);
    tv->minuteTick();
    // A window still following the clock would be back at the half hour in next, which differs
    // from later.
    EXPECT_EQ(tv->windowStart(), later);
}

// Rounds down to the half hour and drops seconds and milliseconds: 20:29:59.999 becomes 20:00,
// while 20:30 stays. The last half hour of a day stays on its own date.
TEST(LiveTvTime, Floor30)
{
    const QDate day(2026, 12, 15);
    const std::pair<QTime, QTime> cases[] = {
        {QTime(20, 0), QTime(20, 0)},   {QTime(20, 29, 59, 999), QTime(20, 0)},
        {QTime(20, 30), QTime(20, 30)}, {QTime(23, 59, 59), QTime(23, 30)},
        {QTime(0, 0, 1), QTime(0, 0)},
    };
    for (const auto& [time, floored] : cases)
        EXPECT_EQ(LiveTvScreen::floor30(QDateTime(day, time)), QDateTime(day, floored))
            << time.toString().toStdString();
}

// Part minutes round up, both for the time left and for the wait: 20 s left reads as 1 min, and a
// start in 30 s as 1 min. Up to 60 minutes ahead the wait is given in minutes; at 65 the clock
// time takes its place.
TEST(LiveTvTime, WhatTheDetailSaysOfAProgrammesTime)
{
    const QDateTime now(QDate(2026, 12, 15), QTime(20, 10));
    const struct
    {
        QTime start, stop;
        const char* text;
    } cases[] = {
        {QTime(20, 0), QTime(20, 30), "20 min left"},
        {QTime(20, 0), QTime(20, 10, 20), "1 min left"}, // never "0 min left" while it runs
        {QTime(20, 35), QTime(21, 0), "starts in 25 min"},
        {QTime(20, 10, 30), QTime(21, 0), "starts in 1 min"},
        {QTime(21, 10), QTime(22, 0), "starts in 60 min"},
        {QTime(21, 15), QTime(22, 0), "starts at 9:15 PM"},
        {QTime(19, 0), QTime(20, 0), "ended at 8:00 PM"},
    };
    for (const auto& c : cases) {
        const EpgEntry programme{"P", "", QDateTime(now.date(), c.start),
                                 QDateTime(now.date(), c.stop)};
        EXPECT_EQ(LiveTvScreen::timingText(programme, now), c.text) << c.text;
    }
    // One from the archive, ended on an earlier day, says which.
    const EpgEntry yesterday{"P", "", now.addDays(-1).addSecs(-3600), now.addDays(-1)};
    EXPECT_EQ(LiveTvScreen::timingText(yesterday, now), "ended Mon, Dec 14, 8:10 PM");
}

} // namespace
