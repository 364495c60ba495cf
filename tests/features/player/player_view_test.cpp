#include "catalogue.h"
#include "core/playback/display_awake.h"
#include "core/playback/video_engine.h"
#include "core/playback/video_output.h"
#include "core/services/subtitle_addon_service.h"
#include "faults.h"
#include "features/player/screens/player_screen.h"
#include "support/navigator_log.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The player in a real window: the picture drawn through the render API,
// the overlay over it, keys from the window.
class PlayerViewWindow : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    // Needs peers to be declared above it: members are initialised in the order of their
    // declaration, and the address is known only once the servers run.
    QString base = QString::fromStdString(peers->baseUrl());
    QQmlEngine engine;
    // A copy taken while the fixture is constructed, so before SetUp() changes the defaults.
    // TearDown() writes it back.
    VideoEngine::Config savedDefaults = VideoEngine::defaults();

    void SetUp() override
    {
        // The import path and the defaults must be in place before showPlayer(), which creates the
        // page and with it the player.
        engine.addImportPath(QStringLiteral("qrc:/"));
        VideoEngine::defaults().audioOutput = QStringLiteral("null");
        VideoEngine::defaults().hwdec = QStringLiteral("no");
    }
    void TearDown() override { VideoEngine::defaults() = savedDefaults; }

    // The page as the router shows it: the screen made for "/player" with
    // these arguments (a script object's text), handed to the view.
    std::unique_ptr<QObject> showPlayer(const QString& args)
    {
        // The QML text refers to the screen as routeScreen. The parentheses around args make the
        // script engine read {url: ...} as an object; bare braces at the start would be parsed as
        // a block of statements.
        return test::createQmlWithScreen(engine, R"(
            import QtQuick
            import Velmora
            Window {
                width: 1280; height: 720; visible: true; color: "black"
                PlayerView { objectName: "player"; anchors.fill: parent; screen: routeScreen }
            })",
                                         QStringLiteral("PlayerScreen"),
                                         engine.evaluate("(" + args + ")").toVariant().toMap());
    }

    // The address of the first .mkv movie in the catalogue: id 7 would give base +
    // "/movie/demo/demo/7.mkv". The result is empty if the catalogue has no such movie.
    QString longMovieUrl()
    {
        for (const auto& movie : peers->catalogue().movies())
            if (movie.extension() == "mkv")
                return base + QString("/movie/demo/demo/%1.mkv").arg(movie.id);
        return {};
    }

    // Needs an item called "player" in the window. The cast gives null if its screen property
    // holds something other than a PlayerScreen.
    static PlayerScreen* playerScreen(QObject* window)
    {
        return qobject_cast<PlayerScreen*>(
            named<QQuickItem>(window, "player")->property("screen").value<QObject*>());
    }

    // An object of another type than T comes back as null, so asserting on the pointer checks the
    // type as well as the name.
    template <typename T> static T* named(QObject* root, const char* name)
    {
        return qobject_cast<T*>(test::findNamed(root, QString::fromLatin1(name)));
    }

    // isVisible() also takes the parents into account: an item inside a hidden panel counts as not
    // shown. So does an item that does not exist, which lets a check for absence pass whether the
    // page hides the item or never creates it.
    static bool shown(QObject* root, const char* name)
    {
        auto* item = named<QQuickItem>(root, name);
        return item && item->isVisible();
    }
};

TEST_F(PlayerViewWindow, AMoviePlaysUnderItsOverlay)
{
    test::WarningCollector warnings;
    auto window = showPlayer(
        QStringLiteral(R"({url: "%1", title: "Evening Film", type: "vod", contentId: "ui-1"})")
            .arg(longMovieUrl()));
    ASSERT_TRUE(window);
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow));
    // Polled, because the window system applies a change of window state some time after it is
    // asked for. The QML above asks only for 1280 by 720, so full screen has to come from the
    // player.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return quickWindow->visibility() == QWindow::FullScreen; }, 3000))
        << "the player hides the rest of the desktop";

    auto* screen = playerScreen(window.get());
    ASSERT_NE(screen, nullptr);
    auto* video = named<VideoOutput>(window.get(), "video");
    ASSERT_NE(video, nullptr);

    // Two separate waits: a known duration shows that the film was opened, and the count of drawn
    // frames shows that its picture really reaches the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->duration() > 0; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->framesDrawn() > 10; }, 20000))
        << "frames drawn: " << video->framesDrawn();
    EXPECT_GE(DisplayAwake::instance()->holders(), 1) << "the display stays awake";
    test::settle(300);

    EXPECT_TRUE(screen->controlsVisible());
    EXPECT_TRUE(shown(window.get(), "seekRow"));
    EXPECT_TRUE(shown(window.get(), "audioButton")) << "two audio tracks give the audio menu";
    EXPECT_TRUE(shown(window.get(), "subtitlesButton"));
    EXPECT_FALSE(shown(window.get(), "liveBadge"));
    EXPECT_EQ(named<QObject>(window.get(), "streamKind")->property("text"), "VOD");
    EXPECT_EQ(named<QObject>(window.get(), "title")->property("text"), "Evening Film");
    EXPECT_EQ(named<QObject>(window.get(), "speedLabel")->property("text"), "1.0x");

    const QImage shot = quickWindow->grabWindow();
    QDir().mkpath(VELMORA_ARTIFACTS_DIR);
    shot.save(QStringLiteral(VELMORA_ARTIFACTS_DIR "/player-overlay.png"));
    // The test picture is bright and colourful; an undrawn surface is black.
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 3);
    // The sum of the three channels runs from 0 to 765, and the window's black background gives 0.
    // A very dark 20 + 20 + 20 = 60 still fails.
    EXPECT_GT(middle.red() + middle.green() + middle.blue(), 60) << middle.name().toStdString();

    // Keys reach the screen through the window.
    quickWindow->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quickWindow));
    // Read before the key is sent. From 3 s the position must reach 12 s within the 5 s wait;
    // playing on at normal speed would only get to about 8 s, so it takes a real jump to pass.
    const double before = screen->position();
    QTest::keyClick(quickWindow, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->position() >= before + 9; }, 5000));
    QTest::keyClick(quickWindow, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->playing(); }, 3000));

    // Closing while playing releases the engine and the display.
    window.reset();
    // Gives the event loop time for work that is put off until after the window is destroyed. The
    // holder count is kept by a shared instance, so it can still be read then.
    test::settle(200);
    EXPECT_EQ(DisplayAwake::instance()->holders(), 0);
    // Checked last, so that warnings raised while the page closes count too.
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// The subtitle sheet driven by keys: the online search, a hit loaded, and
// its text drawn on the picture.
TEST_F(PlayerViewWindow, AnOnlineSubtitleShowsOnThePicture)
{
    test::WarningCollector warnings;
    SubtitleAddonService::instance()->setAddresses(QUrl(base), QUrl(base + "/velmora1-config"));
    QString title;
    // Looks for a title that clean() leaves unchanged. If there is none, the last movie's title is
    // used. The title need not belong to the film that is played, which longMovieUrl() picks on
    // its own.
    for (const auto& movie : peers->catalogue().movies()) {
        title = QString::fromStdString(movie.name);
        if (SubtitleAddonService::clean(title) == title)
            break;
    }
    auto window = showPlayer(
        QStringLiteral(R"({url: "%1", title: "%2", type: "vod"})").arg(longMovieUrl(), title));
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow));
    auto* screen = playerScreen(window.get());
    auto* video = named<VideoOutput>(window.get(), "video");
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->framesDrawn() > 10; }, 20000));
    quickWindow->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quickWindow));

    QTest::keyClick(quickWindow, Qt::Key_S); // a remote's subtitle button, or S
    auto* list = named<QQuickItem>(window.get(), "subtitleList");
    // The arrow keys go to the item that has the focus, so the list must have it before the first
    // Down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list && list->hasActiveFocus(); }, 3000));
    const int ownTracks = int(screen->streamSubtitleTracks().size());
    // The rows are "Off", the stream's own tracks, then the search button. With 2 own tracks the
    // loop runs for i = 0, 1 and 2, and three presses from row 0 end on row 3, the button.
    for (int i = 0; i <= ownTracks; ++i) // past "Off" and the stream's own tracks
        QTest::keyClick(quickWindow, Qt::Key_Down);
    EXPECT_EQ(list->property("currentIndex").toInt(), ownTracks + 1);
    QTest::keyClick(quickWindow, Qt::Key_Return);
    // The button's row is gone by now: with 2 own tracks there are "Off", 2 tracks and 4 hits, so
    // 7 rows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list->property("count").toInt() == ownTracks + 1 + 4; }, 10000))
        << "the four hits of the stand-in add-on";
    EXPECT_TRUE(list->hasActiveFocus());
    test::settle(300);
    QDir().mkpath(VELMORA_ARTIFACTS_DIR);
    quickWindow->grabWindow().save(
        QStringLiteral(VELMORA_ARTIFACTS_DIR "/subtitle-sheet-hits.png"));

    // The button made way for the hits: the focus is on the first of them.
    EXPECT_EQ(list->property("currentIndex").toInt(), ownTracks + 1);
    QTest::keyClick(quickWindow, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 10000)) << "the sheet closes";
    // The stream has an "English" of its own: the one in use must be new.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Read afresh at each poll, since both the track list and the current id change when
            // the subtitle is loaded. With 2 own tracks the list must have grown to 3, and the
            // track in use must have an id above 2.
            const QVariantList tracks = screen->streamSubtitleTracks();
            for (const QVariant& track : tracks)
                if (track.toMap().value("id").toString() == screen->currentSubtitleId())
                    return tracks.size() == ownTracks + 1 &&
                           track.toMap().value("title") == "English" &&
                           track.toMap().value("id").toInt() > ownTracks;
            return false;
        },
        10000));

    // Held still while a cue shows (11 to 15 s), with and without the
    // subtitle: only the text differs.
    screen->setOverlayHeld(true); // the controls stay up for both pictures
    // Paused before the seek, so that the position stays at 12 s and both pictures show the same
    // frame.
    screen->engine()->pause();
    screen->engine()->seek(12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(screen->position() - 12) < 0.1; }, 8000));
    // The position can be right before the window has been redrawn, so the picture gets time to
    // settle before it is grabbed.
    test::settle(800);
    const QImage with = quickWindow->grabWindow();
    with.save(QStringLiteral(VELMORA_ARTIFACTS_DIR "/player-online-subtitle.png"));
    screen->subtitlesOff();
    test::settle(800);
    const QImage without = quickWindow->grabWindow();
    // The text sits above the seek bar while the controls show.
    const auto changedIn = [&](int top, int bottom) {
        // Counts the pixels whose grey value, from 0 to 255, differs by more than 60. White text
        // (255) over a grey of 100 differs by 155 and counts; a difference of exactly 60 does not.
        // Each comparison adds 0 or 1.
        int changed = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < with.width(); ++x)
                changed += std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) > 60;
        return changed;
    };
    // Were the controls hidden by now, the two pictures would also differ by the overlay, and the
    // seek bar's place would mean nothing.
    ASSERT_TRUE(screen->controlsVisible());
    const auto* seekRow = named<QQuickItem>(window.get(), "seekRow");
    // Used as a row of the grabbed image, which relies on one image pixel for each scene unit, so
    // on a device pixel ratio of 1.
    const int seekTop = int(seekRow->mapToScene(QPointF(0, 0)).y());
    EXPECT_GT(changedIn(with.height() / 2, seekTop), 300)
        << "the subtitle's text above the seek bar";
    // Exactly 0 can be asked for because the film is paused and the overlay is held.
    EXPECT_EQ(changedIn(seekTop, with.height()), 0) << "nothing of it on the seek bar";
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(PlayerViewWindow, ALiveChannelShowsTheBadgeAndNoSeekBar)
{
    test::WarningCollector warnings;
    // No type is passed here, and the page must still present the stream as live.
    auto window = showPlayer(
        QStringLiteral(R"({url: "%1", title: "News 24"})").arg(base + "/live/demo/demo/1000.ts"));
    ASSERT_TRUE(window);
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow));
    auto* screen = playerScreen(window.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->position() > 0.5; }, 20000));
    test::settle(200);
    EXPECT_TRUE(shown(window.get(), "liveBadge"));
    EXPECT_FALSE(shown(window.get(), "seekRow"));
    EXPECT_FALSE(shown(window.get(), "subtitlesButton"));
    EXPECT_FALSE(shown(window.get(), "audioButton"));
    EXPECT_EQ(named<QObject>(window.get(), "streamKind")->property("text"), "Live Stream");
    quickWindow->grabWindow().save(QStringLiteral(VELMORA_ARTIFACTS_DIR "/player-live.png"));

    // Paused, the badge says so; played on, it says how far behind the
    // broadcast the picture is.
    const auto badge = [&] {
        // Looks the text up at each call, so every check sees the badge as it is at that moment.
        return named<QObject>(window.get(), "liveBadgeText")->property("text");
    };
    EXPECT_EQ(badge(), "● LIVE");
    quickWindow->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quickWindow));
    QTest::keyClick(quickWindow, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->playing(); }, 3000));
    EXPECT_EQ(badge(), "Paused");
    // Long enough to fall at least two whole seconds behind. The badge might then read "-0:02";
    // only the start "-0:0" is compared, so a slow machine may be up to 9 s behind.
    QTest::qWait(2200);
    QTest::keyClick(quickWindow, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->playing(); }, 3000));
    EXPECT_TRUE(badge().toString().startsWith("-0:0")) << badge().toString().toStdString();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// A stream the provider refuses: the error screen, its buttons by keys, the
// focused one plain to see.
TEST_F(PlayerViewWindow, TheErrorScreenIsDrivenByKeys)
{
    // Must be set before the page is made, since the page starts to load the stream by itself.
    peers->faults().set("/live/demo/demo/1005.ts", "status:404");
    auto window = showPlayer(
        QStringLiteral(R"({url: "%1", title: "Gone"})").arg(base + "/live/demo/demo/1005.ts"));
    ASSERT_TRUE(window);
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow));
    auto* screen = playerScreen(window.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->error().isEmpty(); }, 30000));
    quickWindow->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quickWindow));
    test::settle(300);
    auto* retry = named<QQuickItem>(window.get(), "retryButton");
    auto* back = named<QQuickItem>(window.get(), "errorBackButton");
    EXPECT_TRUE(retry->hasActiveFocus());
    QTest::keyClick(quickWindow, Qt::Key_Right);
    EXPECT_TRUE(back->hasActiveFocus());
    test::settle(300);
    quickWindow->grabWindow().save(QStringLiteral(VELMORA_ARTIFACTS_DIR "/player-error.png"));
    test::NavigatorLog navigation;
    // A copy in which only the navigator is replaced, by one that records its calls. Return on the
    // Back button then leaves a "back" in the log that can be checked.
    Services services = screen->services();
    services.navigator = navigation.navigator();
    screen->setServices(services);
    QTest::keyClick(quickWindow, Qt::Key_Return);
    EXPECT_EQ(navigation.moves, QStringList{"back"}) << "OK on Back leaves";
}

TEST_F(PlayerViewWindow, ClosingWhileTheStreamOpensReleasesEverything)
{
    peers->faults().set("/live/demo/demo/1004.ts", "hang");
    // Two moments to close at: straight after the window appears, and 400 ms later, when the page
    // is already waiting for data. The spinner is checked only in the second round, as it may not
    // be up yet in the first.
    for (const int waitMs : {0, 400}) {
        auto window = showPlayer(
            QStringLiteral(R"({url: "%1", title: "Stuck"})").arg(base + "/live/demo/demo/1004.ts"));
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(window.get())));
        test::settle(waitMs);
        if (waitMs > 0) {
            EXPECT_TRUE(shown(window.get(), "bufferingSpinner"))
                << "a stream that does not start shows the spinner, not black";
        }
        window.reset();
        test::settle(100);
        EXPECT_EQ(DisplayAwake::instance()->holders(), 0);
    }
}

} // namespace
