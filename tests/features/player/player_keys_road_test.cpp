#include "catalogue.h"
#include "core/router/app_router.h"
#include "features/player/screens/player_screen.h"
#include "shared/services/notices.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using Control = PlayerControlRow::Control;
using test::saveShot;
using test::shown;

namespace {

PlayerScreen* findPlayer(QQuickWindow* window)
{
    for (QQuickItem* item : test::allItems(window->contentItem())) {
        if (auto* player = qobject_cast<PlayerScreen*>(item->property("screen").value<QObject*>()))
            return player;
    }
    return nullptr;
}

// Whether a menu of the overlay is open with the keys in it, on `text`.
bool menuOpenOn(QQuickWindow* window, const QString& text)
{
    QQuickItem* focused = window->activeFocusItem();
    if (!focused || !focused->inherits("QQuickMenuItem"))
        return false;
    for (QQuickItem* part : test::allItems(focused))
        if (part->property("text").toString() == text)
            return true;
    return false;
}

class PlayerKeysRoad : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    test::AppWindow app{peers};
    QQuickWindow* window = nullptr;

    void SetUp() override
    {
        window = app.signIn();
        ASSERT_NE(window, nullptr);
        test::settle(500);
    }
    void press(Qt::Key key, int settleMs = 150)
    {
        // Sent with no text: a remote's keys (volume, media) have none.
        QTest::sendKeyEvent(QTest::Click, window, key, QString(), Qt::NoModifier);
        test::settle(settleMs);
    }
    // Opens `location` (a title's page) and presses OK on its Play button.
    PlayerScreen* playFrom(const QString& location, const char* playButton)
    {
        AppRouter::instance()->push(location);
        EXPECT_TRUE(test::focusReaches(window, playButton))
            << test::focusedName(window).toStdString();
        press(Qt::Key_Return);
        PlayerScreen* player = nullptr;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (player = findPlayer(window)) != nullptr; }, 5000));
        return player;
    }
};

// The movie with two audio tracks, long enough for "Skip Intro": every
// control of the overlay reached and used with arrows and OK.
TEST_F(PlayerKeysRoad, EveryControlOfAMovieByArrowsAndOk)
{
    const peers::Movie* film = nullptr;
    for (const peers::Movie& movie : peers->catalogue().movies())
        if (movie.extension() == "mkv" && !film)
            film = &movie;
    ASSERT_NE(film, nullptr);
    PlayerScreen* player = playFrom("/movies/" + QString::number(film->id), "playButton");
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->canSkipIntro(); }, 20000));
    ASSERT_EQ(player->streamAudioTracks().size(), 2);

    // "Skip Intro" takes OK while it shows, and names the key.
    EXPECT_TRUE(shown(window, "okKeyCap"));
    saveShot(window, "player-skip-intro-ok.png");
    const double before = player->position();
    press(Qt::Key_Return, 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > before + 60; }, 5000))
        << player->position();
    EXPECT_TRUE(player->playing()) << "OK skipped, it did not pause";

    // Down reaches the row: the first control after Back.
    press(Qt::Key_Down);
    EXPECT_EQ(player->controlRow()->focused(), Control::Subtitles);
    EXPECT_TRUE(player->controlsVisible());
    press(Qt::Key_Left);
    EXPECT_EQ(player->controlRow()->focused(), Control::Back);
    press(Qt::Key_Left);
    EXPECT_EQ(player->controlRow()->focused(), Control::Back) << "stops at the end";
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    ASSERT_EQ(player->controlRow()->focused(), Control::Audio);
    saveShot(window, "player-control-row.png");

    // Audio: OK opens the menu on the track in use; Down and OK take the other.
    const QString first = player->currentAudioId();
    press(Qt::Key_Return, 300);
    ASSERT_TRUE(menuOpenOn(window, "English · eng")) << test::focusedName(window).toStdString();
    saveShot(window, "player-audio-menu-by-keys.png");
    press(Qt::Key_Down);
    EXPECT_TRUE(menuOpenOn(window, "Francais · fre"));
    press(Qt::Key_Return, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->currentAudioId() != first; }, 5000));
    EXPECT_EQ(player->controlRow()->focused(), Control::Audio) << "back on the row after a choice";

    // Aspect: OK changes the fit at once.
    press(Qt::Key_Right);
    ASSERT_EQ(player->controlRow()->focused(), Control::Aspect);
    const QString fit = player->fit();
    press(Qt::Key_Return);
    EXPECT_NE(player->fit(), fit);

    // Sleep: the menu opens on "Off"; the next entry sets a timer.
    press(Qt::Key_Right);
    ASSERT_EQ(player->controlRow()->focused(), Control::Sleep);
    press(Qt::Key_Return, 300);
    press(Qt::Key_Down);
    press(Qt::Key_Return, 300);
    EXPECT_GT(player->sleepMinutes(), 0);

    // Speed: the menu opens on the speed in use; Down takes the next.
    press(Qt::Key_Right);
    ASSERT_EQ(player->controlRow()->focused(), Control::Speed);
    press(Qt::Key_Return, 300);
    ASSERT_TRUE(menuOpenOn(window, "1.0x")) << test::focusedName(window).toStdString();
    press(Qt::Key_Down);
    press(Qt::Key_Return, 300);
    EXPECT_NE(player->speed(), 1.0);

    // A menu left with Back keeps what was in use.
    const double speed = player->speed();
    press(Qt::Key_Return, 300);
    press(Qt::Key_Down);
    press(Qt::Key_Escape, 300);
    EXPECT_EQ(player->speed(), speed);
    EXPECT_TRUE(player->controlRow()->active()) << "Back closed the menu, not the player";

    // Mute, then Up gives the arrows back to the picture.
    press(Qt::Key_Right);
    ASSERT_EQ(player->controlRow()->focused(), Control::Mute);
    press(Qt::Key_Return);
    EXPECT_TRUE(player->muted());
    press(Qt::Key_Up);
    EXPECT_FALSE(player->controlRow()->active());
    const double at = player->position();
    press(Qt::Key_Right, 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > at + 5; }, 3000))
        << "Right seeks again";

    // The remote's own keys: volume unmutes and steps, play/pause, Back leaves.
    press(Qt::Key_VolumeUp);
    EXPECT_FALSE(player->muted());
    EXPECT_TRUE(shown(window, "volumeLevel"));
    press(Qt::Key_MediaPlay, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player->playing(); }, 3000));
    press(Qt::Key_MediaTogglePlayPause, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playing(); }, 3000));
    // A message over the picture shows at the top, off the subtitles.
    Notices::instance()->post("Subtitle loaded");
    auto* notice = qobject_cast<QQuickItem*>(test::findNamed(window, "notice"));
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 3000));
    EXPECT_LT(notice->mapToScene(QPointF(0, notice->height())).y(), window->height() / 4);
    press(Qt::Key_Escape, 300);
    EXPECT_TRUE(test::at("/movies/" + QString::number(film->id)));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

// An episode near its end offers the next one: OK takes it.
TEST_F(PlayerKeysRoad, UpNextTakesOkOnAnEpisode)
{
    const peers::Show* show = nullptr;
    for (const peers::Show& candidate : peers->catalogue().shows())
        if (candidate.episodesPerSeason >= 2 && !show)
            show = &candidate;
    ASSERT_NE(show, nullptr);
    PlayerScreen* player = playFrom("/series/" + QString::number(show->id), "episode0");
    ASSERT_NE(player, nullptr);
    const QString first = AppRouter::instance()->location();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->showUpNext(); }, 20000));
    EXPECT_TRUE(shown(window, "okKeyCap"));
    saveShot(window, "player-up-next-ok.png");
    press(Qt::Key_Return, 300);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QString now = AppRouter::instance()->location();
            return now.startsWith("/player") && now != first;
        },
        5000))
        << "the next episode plays";
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

} // namespace
