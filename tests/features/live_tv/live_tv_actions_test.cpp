/*
 * Drives the live TV screen through taps, keys, its channel menu and its reminder checks, and
 * looks at what comes out: locations in pushed, messages in posted, changes in the store. A posted
 * message carries its id at 0, its text at 1 and its button at 3, and notices.choose() with that
 * id stands for pressing the button. Tests that tap or walk along programmes first select an
 * archived channel and wait for its guide, since programme indexes mean nothing before that. Where
 * time has to pass, the screen's clock is replaced instead. The reorder model is also tested
 * alone.
 */
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "features/live_tv/screens/channel_order_model.h"
#include "live_tv_fixture.h"

#include <QUrlQuery>

using namespace velmora;
using namespace std::chrono_literals;
using test::LiveTvScreenTest;

namespace {

struct PlayerQuery
{
    QString path, url, title, type;
};

// The location is split into items first and each value is decoded afterwards, so a stream address
// with its own & and = comes back whole.
PlayerQuery parseLocation(const QString& location)
{
    const QUrl parsed(location);
    const QUrlQuery query(parsed);
    return {parsed.path(), query.queryItemValue("url", QUrl::FullyDecoded),
            query.queryItemValue("title", QUrl::FullyDecoded),
            query.queryItemValue("type", QUrl::FullyDecoded)};
}

QStringList idsOf(const QList<Channel>& channels)
{
    QStringList ids;
    for (const Channel& channel : channels)
        ids.append(channel.id);
    return ids;
}

// Selects the first provider category holding a channel with a catch-up archive.
std::optional<Channel> selectArchiveChannel(LiveTvScreen& screen)
{
    // Entries 0 and 1 are the favourites and the recent channels, so the provider's categories
    // start at 2. The category where the search ends stays selected, and callers rely on that when
    // they look up the row of the returned channel.
    for (int i = 2; i < screen.categories().size(); ++i) {
        test::await(screen.selectCategory(i));
        for (const Channel& channel : screen.channels())
            if (channel.tvArchive)
                return channel;
    }
    return std::nullopt;
}

TEST(ChannelOrder, DraggingARow)
{
    const QList<Channel> three{{"1", "One", "", {}, {}, false},
                               {"2", "Two", "", {}, {}, false},
                               {"3", "Three", "", {}, {}, false}};
    struct Case
    {
        // drop names a gap between the rows as they stand before the move: 0 is above the first, 3
        // below the last. From 0 to 2 aims at the gap above "Three"; with "One" taken out, that
        // gap becomes row 1, which gives 2,1,3. Gaps 1 and 2 both touch row 1, so dropping that
        // row there changes nothing.
        int from, drop;
        QStringList order;
    } const cases[] = {
        {0, 3, {"2", "3", "1"}},                          // the first to the end
        {2, 0, {"3", "1", "2"}},                          // the last to the top
        {0, 2, {"2", "1", "3"}},                          // down by one: below the next row
        {1, 0, {"2", "1", "3"}}, {1, 1, {"1", "2", "3"}}, // onto itself
        {1, 2, {"1", "2", "3"}},                          // just below itself
        {0, 9, {"2", "3", "1"}},                          // past the end
        {5, 0, {"1", "2", "3"}},                          // no such row
    };
    for (const Case& c : cases) {
        ChannelOrderModel model(three);
        model.drag(c.from, c.drop);
        EXPECT_EQ(idsOf(model.channels()), c.order) << c.from << " to " << c.drop;
        // Positions count from one and must be right after a move for the rows that were only
        // pushed along, too.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.data(model.index(row), ChannelOrderModel::PositionRole), row + 1);
    }
}

TEST_F(LiveTvScreenTest, TheChannelMenu)
{
    auto screen = openScreen();
    ASSERT_GE(screen->channelCount(), 2);
    const Channel channel = screen->channels()[1];
    EXPECT_TRUE(screen->channelMenu().isEmpty());

    screen->openChannelMenuAt(1);
    QVariantMap menu = screen->channelMenu();
    EXPECT_EQ(menu.value("name"), channel.name);
    EXPECT_EQ(menu.value("favorite"), false);
    EXPECT_EQ(menu.value("locked"), false);

    screen->chooseMenuEntry("favorite");
    EXPECT_TRUE(screen->channelMenu().isEmpty()) << "choosing closes the sheet";
    EXPECT_TRUE(store->isFavorite(channel.id));
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted[0][1], "Added to Favorites");
    screen->openChannelMenuAt(1);
    EXPECT_EQ(screen->channelMenu().value("favorite"), true);

    // The lock entry asks for the PIN; a cancelled prompt changes nothing.
    pins->replies = {false};
    screen->chooseMenuEntry(LiveTvScreen::MenuEntry::Lock);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pins->prompts.size() == 1; }, 2000));
    // That nothing gets locked cannot be waited for, so a wrong lock is given 50 ms to show up
    // after the prompt.
    test::settle(50);
    EXPECT_FALSE(store->isChannelLocked(channel.id));

    // Locking the channel that plays in the preview stops it.
    screen->tapRow(1);
    // The preview starts some time after the tap. Without this wait, the later check for no
    // preview could pass even if locking stopped nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->previewChannelId() == channel.id; }, 3000));
    pins->replies = {true};
    screen->openChannelMenuAt(1);
    screen->chooseMenuEntry(LiveTvScreen::MenuEntry::Lock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->isChannelLocked(channel.id); }, 2000));
    const QModelIndex row = screen->rows()->index(1);
    EXPECT_EQ(row.data(GuideRowModel::LockedRole), true);
    EXPECT_EQ(screen->previewChannelId(), std::nullopt);
    EXPECT_EQ(posted.count(), 1) << "locks change without a message";

    screen->openChannelMenuAt(1);
    EXPECT_EQ(screen->channelMenu().value("locked"), true);
    screen->dismissChannelMenu();
    EXPECT_TRUE(screen->channelMenu().isEmpty());
    EXPECT_TRUE(store->isChannelLocked(channel.id)) << "dismissing does nothing";
}

TEST_F(LiveTvScreenTest, ReorderingSurvivesARestart)
{
    // Declared outside the block because the first screen has to be destroyed at its end, before
    // the store it used is replaced.
    QString categoryId;
    QStringList reordered;
    {
        auto screen = openScreen();
        ASSERT_GE(screen->channelCount(), 3);
        categoryId = screen->categories()[screen->selectedCategory()].id;
        const QStringList before = idsOf(screen->channels());
        // Moves the focus off row 0, so that the focus check below can tell staying in place from
        // following a channel: the channel at row 1 moves up to row 0 while the focus stays at 1.
        screen->moveChannel(+1);

        screen->openChannelMenuAt(0);
        screen->chooseMenuEntry(LiveTvScreen::MenuEntry::Reorder);
        ASSERT_NE(screen->reorder(), nullptr);
        screen->reorder()->drag(0, screen->reorder()->rowCount());
        screen->finishReorder(false);
        EXPECT_EQ(screen->reorder(), nullptr);
        EXPECT_EQ(idsOf(screen->channels()), before) << "a dismissed dialog changes nothing";

        screen->openReorder();
        screen->reorder()->drag(0, screen->reorder()->rowCount());
        screen->finishReorder(true);
        reordered = before.mid(1) << before.first();
        EXPECT_EQ(idsOf(screen->channels()), reordered);
        EXPECT_EQ(screen->focusedIndex(), 1) << "the focused row stays where it was";

        test::await(screen->selectCategory(0));
        screen->openReorder();
        EXPECT_EQ(screen->reorder(), nullptr) << "favourites keep their own order";
        test::await(screen->selectCategory(1));
        screen->openReorder();
        EXPECT_EQ(screen->reorder(), nullptr) << "so do the recent channels";
    }
    // The cache is one instance for the whole process and would outlive the store, so it is
    // emptied to make the restart a real one.
    ContentCache::instance()->clear();
    // The old store has to settle before a second one opens the same folder.
    test::await(store->secretsSettled());
    store = std::make_unique<LocalStore>(folder.path());
    test::await(store->load());
    // The old gate was built on the store that has just been destroyed, so it is replaced too.
    pins = std::make_unique<test::AnsweringPinGate>(store.get());
    store->prefs()->set("resumeLast", false);
    auto screen = openScreen();
    ASSERT_EQ(screen->categories()[screen->selectedCategory()].id, categoryId);
    EXPECT_EQ(idsOf(screen->channels()), reordered);
}

TEST_F(LiveTvScreenTest, CatchupOpensTheArchivedProgramme)
{
    const QDateTime start(QDate(2026, 12, 14), QTime(21, 30));
    const Channel channel{"1001", "News 1", "", {}, {}, true};
    struct Case
    {
        qint64 seconds;
        // Whole minutes, rounded down and kept from 1 to 600: 90 min 30 s gives 90, twelve hours
        // (720) give 600, and an end before the start gives 1.
        int minutes;
    } const cases[] = {{0, 1}, {59, 1}, {90 * 60 + 30, 90}, {12 * 3600, 600}, {-600, 1}};
    auto screen = openScreen();
    for (const Case& c : cases) {
        pushed.clear();
        const EpgEntry programme{"Late News", "", start, start.addSecs(c.seconds)};
        EXPECT_EQ(LiveTvScreen::catchupMinutes(programme), c.minutes) << c.seconds;
        screen->playCatchup(channel, programme);
        ASSERT_EQ(pushed.size(), 1);
        const PlayerQuery query = parseLocation(pushed.first());
        EXPECT_EQ(query.path, "/player");
        // Written out here, not asked of the session: the address the provider reads.
        EXPECT_EQ(query.url, QString::fromStdString(peers->baseUrl()) +
                                 "/streaming/timeshift.php?username=demo&password=demo"
                                 "&stream=1001&start=2026-12-14:21-30&duration=" +
                                 QString::number(c.minutes));
        EXPECT_EQ(query.title, "News 1 · Late News");
        EXPECT_EQ(query.type, "catchup");
    }
}

TEST_F(LiveTvScreenTest, TappingAProgrammeDependsOnItsTime)
{
    // The screen's clock reads this variable by reference, so assigning it later moves the
    // screen's time. Declared before the screen, it also outlives it.
    QDateTime clock = QDateTime::currentDateTime();
    auto tv = openScreen();
    tv->setClock([&] { return clock; });
    const std::optional<Channel> archived = selectArchiveChannel(*tv);
    ASSERT_TRUE(archived) << "the stand-in catalogue has channels with an archive";
    const int row = int(tv->channels().indexOf(*archived));
    tv->tapRow(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tv->hasGuide(archived->id); }, 5000));
    const QList<EpgEntry> programmes = tv->programmesFor(*archived);
    const int onNow = tv->programmeIndex(); // after what the archive keeps
    ASSERT_GE(programmes.size(), onNow + 2);

    // The current programme only takes the focus.
    posted.clear();
    tv->tapProgramme(row, onNow);
    EXPECT_EQ(tv->programmeIndex(), onNow);
    EXPECT_TRUE(pushed.isEmpty());
    EXPECT_EQ(posted.count(), 0);

    // A coming one offers a reminder; offered twice, one is stored.
    const int next = onNow + 1;
    tv->tapProgramme(row, next);
    EXPECT_EQ(tv->programmeIndex(), next);
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted[0][1], QString("Remind me when \"%1\" starts?").arg(programmes[next].title));
    EXPECT_EQ(posted[0][3], "Remind me");
    notices.choose(posted[0][0].toInt());
    tv->tapProgramme(row, next);
    notices.choose(posted[1][0].toInt());
    ASSERT_EQ(store->reminders().size(), 1);
    EXPECT_EQ(store->reminders()[0], (Reminder{archived->id, archived->name, programmes[next].title,
                                               programmes[next].start.toMSecsSinceEpoch()}));
    tv->tapProgramme(row, next);
    notices.dismiss(posted[2][0].toInt());
    // A chosen message and a dismissed one must both drop their action: three offers were made,
    // and none may be left pending.
    EXPECT_EQ(notices.pendingActions(), 0);
    EXPECT_EQ(store->reminders().size(), 1) << "an ignored offer stores nothing";

    // A day later every one of them has ended: a tap plays it from the archive.
    clock = programmes.last().stop.addSecs(60);
    // Only the clock has moved: the same row and index that offered a reminder now lie in the
    // past. No earlier step pushed a location, so the count is exactly one.
    tv->tapProgramme(row, next);
    ASSERT_EQ(pushed.size(), 1);
    const PlayerQuery query = parseLocation(pushed.first());
    EXPECT_EQ(query.type, "catchup");
    EXPECT_EQ(query.title, archived->name + " · " + programmes[next].title);
}

// OK reaches what a tap does: a coming programme's reminder, an ended one's
// archive; the current programme goes full screen.
TEST_F(LiveTvScreenTest, OkOnAProgrammeDependsOnItsTime)
{
    using Phase = LiveTvScreen::KeyPhase;
    QDateTime clock = QDateTime::currentDateTime();
    auto tv = openScreen();
    tv->setClock([&] { return clock; });
    const std::optional<Channel> archived = selectArchiveChannel(*tv);
    ASSERT_TRUE(archived);
    const int row = int(tv->channels().indexOf(*archived));
    tv->tapRow(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tv->hasGuide(archived->id); }, 5000));
    const QList<EpgEntry> programmes = tv->programmesFor(*archived);
    const int onNow = tv->programmeIndex();
    ASSERT_GE(programmes.size(), onNow + 2);
    // A press of OK is sent as Down followed by Up, unlike the arrow keys here, whose effect is
    // checked after Down alone.
    const auto ok = [&] {
        tv->onKey(Qt::Key_Return, Phase::Down);
        tv->onKey(Qt::Key_Return, Phase::Up);
    };

    posted.clear();
    tv->onKey(Qt::Key_Right, Phase::Down);
    ASSERT_EQ(tv->programmeIndex(), onNow + 1);
    ok();
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted[0][1],
              QString("Remind me when \"%1\" starts?").arg(programmes[onNow + 1].title));
    EXPECT_FALSE(tv->fullscreen());

    tv->onKey(Qt::Key_Left, Phase::Down);
    ok();
    // Full screen may come some time after OK, so it is waited for; the second OK must leave it at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tv->fullscreen(); }, 3000)) << "the current one";
    ok();
    EXPECT_FALSE(tv->fullscreen());

    clock = programmes.last().stop.addSecs(60);
    // The time is now past the last programme's end, so whichever one Right lands on has ended and
    // OK opens the archive.
    tv->onKey(Qt::Key_Right, Phase::Down);
    ok();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(parseLocation(pushed.first()).type, "catchup");
}

// A channel with catch-up keeps what ended since its archive's start: the
// focus starts on what is on now, Left walks back through the ended
// programmes with the window following them to an earlier day, and only the
// oldest one's Left opens the categories. A row without an archive starts now.
TEST_F(LiveTvScreenTest, AnArchiveRowReachesBackInTime)
{
    using Phase = LiveTvScreen::KeyPhase;
    auto tv = openScreen();
    const std::optional<Channel> archived = selectArchiveChannel(*tv);
    ASSERT_TRUE(archived);
    const int row = int(tv->channels().indexOf(*archived));
    tv->tapRow(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tv->hasGuide(archived->id); }, 5000));
    const QList<EpgEntry> programmes = tv->programmesFor(*archived);
    const QDateTime now = QDateTime::currentDateTime();
    const int onNow = tv->programmeIndex();
    ASSERT_GT(onNow, 0) << "ended programmes come first";
    EXPECT_TRUE(programmes[onNow].start <= now && programmes[onNow].stop > now);
    EXPECT_LT(programmes.first().stop, now.addSecs(-20 * 3600)) << "the stand-in's reach a day";
    // The oldest programme kept need only have ended after the archive's start; it may have begun
    // before it.
    EXPECT_GT(programmes.first().stop, *archived->archiveStart(now));

    tv->onKey(Qt::Key_Left, Phase::Down);
    EXPECT_FALSE(tv->sidebarOpen());
    ASSERT_EQ(tv->programmeIndex(), onNow - 1);
    EXPECT_LE(tv->windowStart(), programmes[onNow - 1].start);
    EXPECT_TRUE(tv->detail().value("timing").toString().startsWith("ended "));
    bool drawnAsArchived = false;
    // The row is drawn as blocks that carry their programme's index, so the focused one is looked
    // up by it. If no block has that index, the flag stays false and the check fails.
    for (const QVariant& block :
         tv->rows()->index(row).data(GuideRowModel::ProgrammesRole).toList())
        if (block.toMap().value("index") == onNow - 1)
            drawnAsArchived = block.toMap().value("past").toBool() &&
                              block.toMap().value("catchup").toBool() &&
                              block.toMap().value("focused").toBool();
    EXPECT_TRUE(drawnAsArchived);

    // Sends onNow - 1 presses: with the focus at 4, i runs through 4, 3, 2 and 1, and the focus
    // ends at 0, the oldest programme.
    for (int i = onNow - 1; i > 0; --i)
        tv->onKey(Qt::Key_Left, Phase::Repeat);
    EXPECT_EQ(tv->programmeIndex(), 0);
    EXPECT_FALSE(tv->sidebarOpen());
    EXPECT_EQ(tv->windowStart(), LiveTvScreen::floor30(programmes.first().start));
    EXPECT_FALSE(tv->windowDayLabel().isEmpty()) << "the ruler says which day";
    // Held, Left stops there (HeldKeys hands on X11's stray presses as the
    // repeats they are). A fresh press goes on.
    tv->onKey(Qt::Key_Left, Phase::Repeat);
    EXPECT_FALSE(tv->sidebarOpen()) << "the hold stops at the archive's start";
    tv->onKey(Qt::Key_Left, Phase::Down);
    EXPECT_TRUE(tv->sidebarOpen()) << "at the archive's start Left opens the categories";

    // Another row starts on what is on now.
    const auto plain = std::find_if(tv->channels().begin(), tv->channels().end(),
                                    [](const Channel& channel) { return !channel.tvArchive; });
    ASSERT_NE(plain, tv->channels().end()) << "the category mixes both kinds";
    // plain is an iterator into the screen's channel list, and its distance from the start is the
    // row to tap. The category must not change while it is in use.
    tv->tapRow(int(plain - tv->channels().begin()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tv->hasGuide(plain->id); }, 5000));
    EXPECT_EQ(tv->programmeIndex(), 0);
    EXPECT_GT(tv->programmesFor(*plain).first().stop, now) << "no archive: nothing ended";
}

TEST_F(LiveTvScreenTest, RemindersAreAnnouncedWhenDue)
{
    // The screen's clock will stand still at this moment while its timers keep running, so the
    // offsets below keep their meaning however long the test takes.
    const QDateTime now = QDateTime::currentDateTime();
    const auto ms = [&](int seconds) { return now.addSecs(seconds).toMSecsSinceEpoch(); };
    // The four times lie 30 s back, right now, ten minutes ahead and five minutes back. Only the
    // first two are announced: a reminder 30 s late still counts, one 300 s late no longer does.
    store->addReminder("1001", "News 1", "Evening News", ms(-30));
    store->addReminder("1002", "News 2 HD", "Weather", ms(0));
    store->addReminder("1003", "Sport", "Match", ms(600));     // later
    store->addReminder("1004", "Films", "Old film", ms(-300)); // missed

    LiveTvScreen::Timings timings{100ms, 200ms, 300ms, 150ms};
    auto screen = openScreen(timings);
    screen->setClock([&] { return now; });
    posted.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() >= 2; }, 3000));
    // Longer than each of the four timings set above, to give a repeated check its turn: it would
    // announce a second time if the first had left the reminder in place.
    test::settle(400);
    ASSERT_EQ(posted.count(), 2) << "each reminder is announced once";
    EXPECT_EQ(posted[0][1], "Evening News is starting on News 1");
    EXPECT_EQ(posted[1][1], "Weather is starting on News 2 HD");
    EXPECT_EQ(posted[0][2], 8000);
    EXPECT_EQ(posted[0][3], "Watch");
    QStringList left;
    for (const Reminder& reminder : store->reminders())
        left.append(reminder.title);
    EXPECT_EQ(left, (QStringList{"Match", "Old film"}));

    // "Watch" still works after the screen has gone.
    screen.reset();
    // The action must not reach for the screen, which no longer exists; the address and title it
    // opens are those of the reminder's channel.
    notices.choose(posted[1][0].toInt());
    ASSERT_EQ(pushed.size(), 1);
    const PlayerQuery query = parseLocation(pushed.first());
    EXPECT_EQ(query.url, XtreamSession::instance()->liveUrl("1002"));
    EXPECT_EQ(query.title, "News 2 HD");
    EXPECT_EQ(query.type, "live");

    // A screen that has been left announces nothing and keeps the reminder.
    auto closed = openScreen(timings);
    closed->close();
    store->addReminder("1005", "Kids", "Cartoons", QDateTime::currentMSecsSinceEpoch());
    // Called directly, so that the check is made even if no timer fires after close().
    closed->checkReminders();
    test::settle(300);
    EXPECT_EQ(posted.count(), 2);
    EXPECT_EQ(store->reminders().size(), 3);
}

} // namespace
