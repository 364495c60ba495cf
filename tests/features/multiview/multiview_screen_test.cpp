#include "core/services/xtream_session.h"
#include "features/multiview/screens/multiview_screen.h"
#include "support/qml_test_support.h"
#include "support/screens_fixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace velmora;
using test::await;

namespace {

// Multiview against the stand-in panel, the engines playing without a
// picture or sound; which streams were opened is read from the panel's log.
class MultiviewTest : public test::ScreensTest
{
protected:
    VideoEngine::Config savedDefaults = VideoEngine::defaults();
    QList<Channel> firstCategory, secondCategory;

    void SetUp() override
    {
        ScreensTest::SetUp();
        VideoEngine::defaults().videoOutput = "null";
        VideoEngine::defaults().audioOutput = "null";
        VideoEngine::defaults().hwdec = "no";
        const QList<Category> categories = await(XtreamService::instance()->getLiveCategories());
        ASSERT_GE(categories.size(), 2);
        firstCategory = await(XtreamService::instance()->getLiveStreams(categories[0].id));
        secondCategory = await(XtreamService::instance()->getLiveStreams(categories[1].id));
        ASSERT_GE(firstCategory.size() + secondCategory.size(), 12);
        peers->clearRequests();
    }
    void TearDown() override
    {
        VideoEngine::defaults() = savedDefaults;
        ScreensTest::TearDown();
    }

    void signInAs(const QString& user)
    {
        await(AuthService::instance()->login(QString("velmora-noguide"), user, user));
        peers->clearRequests();
    }

    // Favourites are kept newest first: the last one added leads.
    QList<Channel> addFavourites(int count)
    {
        QList<Channel> all = firstCategory + secondCategory;
        QList<Channel> newestFirst;
        for (int i = 0; i < count; ++i) {
            store->toggleFavorite(
                StoredItem{all[i].id, ContentKind::Channel, all[i].name, std::nullopt});
            newestFirst.prepend(all[i]);
        }
        return newestFirst;
    }

    std::unique_ptr<MultiviewScreen> openScreen()
    {
        auto screen = std::make_unique<MultiviewScreen>();
        screen->setServices(services());
        screen->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->loading(); }, 8000));
        return screen;
    }

    // The live channels asked of the panel since the last look, in order.
    QStringList streamsOpened()
    {
        QStringList ids;
        for (const auto& request : peers->requests()) {
            const QString path = QString::fromStdString(request.path);
            if (path.startsWith("/live/"))
                ids.append(path.section('/', -1).section('.', 0, 0));
        }
        peers->clearRequests();
        return ids;
    }

    bool waitForStreams(int count)
    {
        return QTest::qWaitFor([&] { return peerStreams() >= count; }, 8000);
    }
    int peerStreams()
    {
        int n = 0;
        for (const auto& request : peers->requests())
            n += request.path.rfind("/live/", 0) == 0;
        return n;
    }

    static QList<int> volumes(const MultiviewScreen& screen)
    {
        QList<int> list;
        for (VideoEngine* engine : screen.players())
            list.append(engine->volume());
        return list;
    }
    static QStringList kinds(MultiviewScreen& screen)
    {
        QStringList list;
        for (int row = 0; row < screen.cells()->rowCount(); ++row)
            list.append(screen.cells()
                            ->data(screen.cells()->index(row), MultiviewCellModel::KindRole)
                            .toString());
        return list;
    }
    static QStringList ids(const QList<Channel>& channels, int count)
    {
        QStringList list;
        for (int i = 0; i < count && i < channels.size(); ++i)
            list.append(channels[i].id);
        return list;
    }
};

// The newest favourites fill the cells in order, the sound on the first;
// another layout opens every stream afresh and puts the sound back on the
// first cell; a tap moves it; leaving lets every engine go.
TEST_F(MultiviewTest, FavouritesFillTheCellsNewestFirst)
{
    const QList<Channel> favourites = addFavourites(12);
    auto screen = openScreen();
    ASSERT_EQ(screen->channels().size(), 12);
    EXPECT_EQ(ids(screen->channels(), 12), ids(favourites, 12));
    ASSERT_EQ(screen->players().size(), 4);
    EXPECT_EQ(kinds(*screen), QStringList(4, "playing"));
    ASSERT_TRUE(waitForStreams(4));
    QStringList opened = streamsOpened();
    std::sort(opened.begin(), opened.end());
    QStringList wanted = ids(favourites, 4);
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(opened, wanted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return volumes(*screen) == QList<int>{100, 0, 0, 0}; }));

    screen->setActive(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return volumes(*screen) == QList<int>{0, 0, 100, 0}; }));
    QSignalSpy moved(screen.get(), &MultiviewScreen::activeCellChanged);
    screen->tapCell(2); // the active cell again: nothing changes, nothing reopens
    test::settle(300);
    EXPECT_EQ(moved.size(), 0);
    EXPECT_EQ(volumes(*screen), (QList<int>{0, 0, 100, 0}));
    EXPECT_TRUE(streamsOpened().isEmpty());

    screen->changeLayout(9);
    EXPECT_EQ(screen->activeCell(), 0);
    EXPECT_EQ(screen->columns(), 3);
    ASSERT_EQ(screen->players().size(), 9);
    ASSERT_TRUE(waitForStreams(9));
    opened = streamsOpened();
    std::sort(opened.begin(), opened.end());
    wanted = ids(favourites, 9);
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(opened, wanted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return volumes(*screen).value(0) == 100; }));
    EXPECT_EQ(volumes(*screen).count(0), 8);

    screen->changeLayout(5); // not a layout: nothing changes
    EXPECT_EQ(screen->cellCount(), 9);

    QList<QPointer<VideoEngine>> engines;
    for (VideoEngine* engine : screen->players())
        engines.append(engine);
    screen->close();
    EXPECT_TRUE(screen->players().isEmpty());
    EXPECT_TRUE(std::all_of(engines.begin(), engines.end(), [](const auto& e) { return !e; }));
}

// A page over the grid (a reminder's channel) plays on the same account,
// which often allows one stream: every cell lets its stream go while
// covered, even when the channels arrive meanwhile, and the grid comes back
// as it was, the sound where it was.
TEST_F(MultiviewTest, CoveredItLetsEveryStreamGoAndComesBackAsItWas)
{
    // No favourites: the channels of the first category take a moment.
    auto screen = std::make_unique<MultiviewScreen>();
    screen->setServices(services());
    screen->open();
    screen->setCovered(true);
    ASSERT_TRUE(screen->loading()) << "covered before the channels are known";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loading(); }, 8000));
    test::settle(300);
    EXPECT_TRUE(screen->players().isEmpty());
    EXPECT_EQ(peerStreams(), 0);

    screen->setCovered(false);
    ASSERT_EQ(screen->players().size(), 4);
    ASSERT_TRUE(waitForStreams(4));
    screen->setActive(1);
    streamsOpened();
    QList<QPointer<VideoEngine>> engines;
    for (VideoEngine* engine : screen->players())
        engines.append(engine);

    screen->setCovered(true);
    EXPECT_TRUE(screen->players().isEmpty());
    EXPECT_TRUE(std::all_of(engines.begin(), engines.end(), [](const auto& e) { return !e; }))
        << "every engine is let go";
    test::settle(300);
    EXPECT_TRUE(streamsOpened().isEmpty());

    screen->setCovered(false);
    ASSERT_EQ(screen->players().size(), 4);
    EXPECT_EQ(kinds(*screen), QStringList(4, "playing"));
    ASSERT_TRUE(waitForStreams(4));
    EXPECT_EQ(screen->activeCell(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return volumes(*screen) == QList<int>{0, 100, 0, 0}; }));
}

// Without a favourite channel the cells take the provider's first category
// in its own order; with fewer channels than cells the rest stay empty.
TEST_F(MultiviewTest, WithoutFavouritesTheFirstCategoryPlays)
{
    auto screen = openScreen();
    EXPECT_EQ(ids(screen->channels(), 99), ids(firstCategory, 99));
    screen->changeLayout(9);
    const int shown = std::min<int>(9, firstCategory.size());
    QStringList expected = QStringList(shown, "playing") + QStringList(9 - shown, "empty");
    EXPECT_EQ(kinds(*screen), expected);
}

// An account of two streams: two cells play, the others say why not and
// never open a stream, nor can they be given a channel.
TEST_F(MultiviewTest, TheAccountsConnectionLimitIsKept)
{
    signInAs("duo");
    addFavourites(6);
    auto screen = openScreen();
    EXPECT_EQ(screen->capText(), "Your account allows 2 streams at once");
    EXPECT_EQ(kinds(*screen), (QStringList{"playing", "playing", "capped", "capped"}));
    ASSERT_TRUE(waitForStreams(2));
    test::settle(500);
    EXPECT_EQ(streamsOpened().size(), 2);

    screen->openPicker(3);
    EXPECT_EQ(screen->pickerCell(), -1);
    screen->changeLayout(9);
    ASSERT_TRUE(waitForStreams(2));
    test::settle(500);
    EXPECT_EQ(streamsOpened().size(), 2);
    EXPECT_EQ(kinds(*screen).count("capped"), 4); // 6 favourites, 2 play, 3 cells empty
}

// The streams of engines let go of count until their players are gone (a
// picture being drawn holds one a moment longer): a new layout opens only as
// many as the account allows beside them, never one more.
TEST_F(MultiviewTest, ALayoutChangeWaitsForTheStreamsItLetsGo)
{
    signInAs("duo");
    addFavourites(6);
    auto screen = openScreen();
    ASSERT_TRUE(waitForStreams(2));
    test::settle(300);
    streamsOpened();
    std::vector<MpvHandle> held; // as the cells' pictures would hold them
    for (VideoEngine* engine : screen->players())
        held.push_back(engine->handle());

    screen->changeLayout(6);
    test::settle(500);
    EXPECT_EQ(streamsOpened(), QStringList()) << "both allowed streams are still closing";
    held[0].reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peerStreams() >= 1; }, 5000));
    test::settle(300);
    EXPECT_EQ(streamsOpened().size(), 1) << "one closed: one opens";
    held.clear();
    ASSERT_TRUE(waitForStreams(1));
    test::settle(300);
    EXPECT_EQ(streamsOpened().size(), 1);
    EXPECT_EQ(kinds(*screen),
              (QStringList{"playing", "playing", "capped", "capped", "capped", "capped"}));
}

// A locked favourite waits for the PIN; given, it plays and takes the sound.
TEST_F(MultiviewTest, ALockedChannelPlaysOnlyAfterThePin)
{
    const QList<Channel> favourites = addFavourites(2);
    store->toggleCatLock(LockKind::Channel, favourites[1].id);
    auto screen = openScreen();
    EXPECT_EQ(kinds(*screen), (QStringList{"playing", "locked", "empty", "empty"}));
    ASSERT_TRUE(waitForStreams(1));
    test::settle(300);
    EXPECT_EQ(streamsOpened(), QStringList{favourites[0].id});

    pins->replies = {false};
    screen->tapCell(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pins->prompts.size() == 1; }));
    EXPECT_EQ(kinds(*screen)[1], "locked");
    EXPECT_EQ(screen->activeCell(), 0);

    pins->replies = {true};
    screen->tapCell(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kinds(*screen)[1] == "playing"; }));
    EXPECT_EQ(screen->activeCell(), 1);
    ASSERT_TRUE(waitForStreams(1));
    EXPECT_EQ(streamsOpened(), QStringList{favourites[1].id});
}

// The remote: arrows walk the grid and reach the top bar, OK there changes
// the layout, digits give a cell the sound, a long OK opens the cell's
// picker, whose choice swaps with the cell already showing it; Back closes
// the picker, then leaves.
// Opened from the settings (no category asked for), the picker offers the
// category live TV showed last, not the provider's first.
TEST_F(MultiviewTest, ThePickerOffersTheCategoryLiveTvShowedLast)
{
    const QList<Category> categories = await(XtreamService::instance()->getLiveCategories());
    ContentCache::instance()->setShownLiveCategory(categories[1].id);
    addFavourites(2);
    auto screen = openScreen();
    screen->holdOk();
    ASSERT_EQ(screen->pickerCell(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->pickerLoading(); }, 8000));
    ASSERT_EQ(screen->picks()->rowCount(), 2 + secondCategory.size());
    EXPECT_EQ(screen->picks()->entries().last().channel.id, secondCategory.last().id);
    ContentCache::instance()->clear();
}

TEST_F(MultiviewTest, TheRemoteWalksTheGridTheBarAndThePicker)
{
    const QList<Channel> favourites = addFavourites(4);
    auto screen = openScreen();

    struct Step
    {
        int key;
        int cell, button;
    };
    const Step steps[] = {
        {Qt::Key_Right, 1, -1}, {Qt::Key_Right, 1, -1}, {Qt::Key_Down, 3, -1},
        {Qt::Key_Left, 2, -1},  {Qt::Key_Down, 2, -1},  {Qt::Key_Up, 0, -1},
        {Qt::Key_Up, -1, 2}, // the bar, on the button of the 4-cell layout
        {Qt::Key_Right, -1, 3}, {Qt::Key_Right, -1, 4}, {Qt::Key_Right, -1, 4},
        {Qt::Key_Down, 0, -1},  {Qt::Key_Up, -1, 2},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(screen->handleKey(step.key, false));
        EXPECT_EQ(screen->focusedCell(), step.cell) << step.key;
        EXPECT_EQ(screen->focusedButton(), step.button) << step.key;
    }
    screen->handleKey(Qt::Key_Right, false);
    screen->handleKey(Qt::Key_Right, false);
    screen->pressOk(); // "9"
    EXPECT_EQ(screen->cellCount(), 9);
    screen->handleKey(Qt::Key_Down, false);
    EXPECT_EQ(screen->focusedCell(), 0);

    screen->handleKey(Qt::Key_3, false);
    EXPECT_EQ(screen->activeCell(), 2);
    EXPECT_EQ(screen->focusedCell(), 2);
    screen->handleKey(Qt::Key_Left, false);
    screen->holdOk(); // the second cell, showing favourites[1]
    ASSERT_EQ(screen->pickerCell(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->pickerLoading(); }, 8000));
    EXPECT_EQ(screen->pickerRow(), 1); // on the channel the cell shows
    EXPECT_EQ(screen->picks()->rowCount(), 4 + firstCategory.size());
    EXPECT_TRUE(screen->handleKey(Qt::Key_Left, false)); // taken by the picker
    EXPECT_EQ(screen->focusedCell(), 1);
    screen->handleKey(Qt::Key_Up, false); // row 0: favourites[0], shown in the first cell
    peers->clearRequests();
    screen->pressOk();
    EXPECT_EQ(screen->pickerCell(), -1);
    EXPECT_EQ(screen->channels()[1].id, favourites[0].id);
    EXPECT_EQ(screen->channels()[0].id, favourites[1].id);
    EXPECT_EQ(screen->activeCell(), 1);
    ASSERT_TRUE(waitForStreams(2));

    screen->holdOk();
    ASSERT_EQ(screen->pickerCell(), 1);
    EXPECT_TRUE(screen->handleKey(Qt::Key_Escape, false));
    EXPECT_EQ(screen->pickerCell(), -1);
    EXPECT_TRUE(backed.isEmpty());
    EXPECT_TRUE(screen->handleKey(Qt::Key_Escape, false));
    EXPECT_EQ(backed, QStringList{"back"});
}

} // namespace
