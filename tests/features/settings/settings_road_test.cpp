#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "faults.h"
#include "features/player/screens/player_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <mpv/client.h>

using namespace velmora;
using test::at;
using test::focusedName;
using test::focusReaches;
using test::focusWithin;
using test::saveShot;

namespace {

// Down `times` from the settings tile with the keys.
void down(QQuickWindow* window, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(window, Qt::Key_Down);
}

double engineSpeed(PlayerScreen* screen)
{
    double speed = 0;
    if (screen && screen->engine())
        mpv_get_property(screen->engine()->handle().get(), "speed", MPV_FORMAT_DOUBLE, &speed);
    return speed;
}

// The settings by the remote's keys alone: a default speed chosen and seen
// in the player, the playlist reloaded with its progress shown, a cloud
// profile made and left, and the TV guide page.
TEST(SettingsRoad, ByRemoteThroughTheSettingsPages)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    test::settle(800);
    // What earlier tests may have left in the store: another speed, a profile.
    LocalStore::instance()->prefs()->setPlaybackSpeed(1.0);
    LocalStore::instance()->setProfile(std::nullopt, std::nullopt);

    // The sidebar: Live TV, then down five to Settings.
    QTest::keyClick(window, Qt::Key_Left);
    down(window, 5);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/settings"));
    ASSERT_TRUE(focusReaches(window, "settingsTile0")) << focusedName(window).toStdString();
    saveShot(window, "settings.png");

    // "Default Playback Speed": its picker opens on "1.0x"; two down is "1.5x".
    down(window, 3);
    ASSERT_EQ(focusedName(window), "settingsTile3");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(focusReaches(window, "choice2", 3000)) << focusedName(window).toStdString();
    down(window, 2);
    test::settle(300);
    saveShot(window, "settings-speed-picker.png");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return LocalStore::instance()->prefs()->playbackSpeed() == 1.5; }, 2000));
    ASSERT_TRUE(focusReaches(window, "settingsTile3", 3000))
        << "the keys go back to the tile, not " << focusedName(window).toStdString();

    // A movie plays at that speed: the sidebar, Movies, the first film, Play.
    QTest::keyClick(window, Qt::Key_Escape);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/movies"));
    // An earlier test may have left a film in Continue Watching, above the rows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return focusedName(window) == "card0" || focusedName(window) == "cwTile0"; }, 8000))
        << focusedName(window).toStdString();
    if (focusedName(window) == "cwTile0")
        QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(focusReaches(window, "card0")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(focusReaches(window, "playButton")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 3000));
    auto* player = qobject_cast<PlayerScreen*>(test::findNamed(window, "playerScreen"));
    ASSERT_NE(player, nullptr);
    auto* video = test::findNamed(window, "video");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return video->property("framesDrawn").toInt() > 5; }, 15000));
    EXPECT_EQ(player->speed(), 1.5);
    EXPECT_EQ(engineSpeed(player), 1.5) << "the engine plays at the chosen speed";
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/movies/"); }, 3000));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/movies"));

    // Back to Settings, and "Playlist & EPG": reload the playlist.
    test::settle(300);
    QTest::keyClick(window, Qt::Key_Escape);
    down(window, 3);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/settings"));
    ASSERT_TRUE(focusReaches(window, "settingsTile0")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/playlist-settings"));
    ASSERT_TRUE(focusReaches(window, "updatePlaylist")) << focusedName(window).toStdString();
    auto* playlist = test::findNamed(window, "playlistSettingsScreen");
    ASSERT_NE(playlist, nullptr);
    // A press while it runs cancels it, as the row says; the catalogue stays.
    const auto lastUpdate = LocalStore::instance()->prefs()->value("playlistLastUpdate", 0);
    peers->faults().set("/player_api.php?action=get_vod_streams", "hang");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(playlist->property("playlistBusy").toBool());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return playlist->property("playlistProgress").toString().endsWith("Press to cancel");
        },
        5000));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !playlist->property("playlistBusy").toBool(); }, 5000));
    EXPECT_EQ(LocalStore::instance()->prefs()->value("playlistLastUpdate", 0), lastUpdate);
    peers->faults().clear();

    peers->clearRequests();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(playlist->property("playlistBusy").toBool());
    bool progressShown = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!playlist->property("playlistProgress").toString().isEmpty() && !progressShown) {
                progressShown = true;
                saveShot(window, "playlist-settings-updating.png");
            }
            return !playlist->property("playlistBusy").toBool();
        },
        30000));
    EXPECT_TRUE(progressShown) << "the reload shows how far it has got";
    size_t movieLists = 0;
    for (const auto& request : peers->requests()) {
        const auto action = request.query.find("action");
        movieLists += action != request.query.end() && action->second == "get_vod_streams";
    }
    EXPECT_EQ(movieLists, 1u);
    EXPECT_GT(LocalStore::instance()->prefs()->value("playlistLastUpdate", 0).get<qint64>(), 0);
    test::settle(300);
    saveShot(window, "playlist-settings.png");

    // Back, down to "Profiles": create a profile, then sign out of it.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/settings"));
    ASSERT_TRUE(focusReaches(window, "settingsTile0")) << focusedName(window).toStdString();
    down(window, 11);
    ASSERT_EQ(focusedName(window), "settingsTile11");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/profiles"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "profileUsername"); }, 3000))
        << focusedName(window).toStdString();
    down(window, 3); // password, the button, "New here? Create a profile"
    ASSERT_EQ(focusedName(window), "profileMode");
    QTest::keyClick(window, Qt::Key_Return);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(window, Qt::Key_Up);
    ASSERT_TRUE(focusWithin(window, "profileDisplayName")) << focusedName(window).toStdString();
    test::typeText(window, "Road Tester");
    QTest::keyClick(window, Qt::Key_Down);
    test::typeText(window, "roadtester");
    QTest::keyClick(window, Qt::Key_Down);
    test::typeText(window, "road-pass");
    test::settle(200);
    saveShot(window, "profile-create.png");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(focusReaches(window, "syncNow", 8000)) << focusedName(window).toStdString();
    EXPECT_EQ(LocalStore::instance()->profileName(), "Road Tester");
    test::settle(300);
    saveShot(window, "profile-signed-in.png");
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(focusedName(window), "profileSignOut");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWithin(window, "profileUsername"); }, 3000))
        << focusedName(window).toStdString();
    EXPECT_FALSE(LocalStore::instance()->profileId());

    // Back to the settings: the profile tile says so. The TV guide page from
    // the sidebar, which marks it while it shows.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/settings"));
    test::settle(300);
    QTest::keyClick(window, Qt::Key_Left);
    ASSERT_TRUE(focusWithin(window, "sidebarItem6")) << focusedName(window).toStdString();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(window, Qt::Key_Up);
    ASSERT_TRUE(focusWithin(window, "sidebarItem2")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/epg"));
    EXPECT_TRUE(test::findNamed(window, "sidebarItem2")->property("selected").toBool());
    EXPECT_FALSE(test::findNamed(window, "sidebarItem0")->property("selected").toBool())
        << "not Search";
    ASSERT_TRUE(focusReaches(window, "epgRow0")) << focusedName(window).toStdString() << " at "
                                                 << AppRouter::instance()->location().toStdString();
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(focusedName(window), "epgRow1");
    test::settle(800);
    saveShot(window, "epg.png");

    // A click on a tile low in the window opens it and leaves the list where
    // it is: the keys keep the focused tile in view, the pointer does not.
    AppRouter::instance()->go("/settings");
    ASSERT_TRUE(focusReaches(window, "settingsTile0")) << focusedName(window).toStdString();
    test::settle(300);
    {
        auto* list = qobject_cast<QQuickItem*>(test::findNamed(window, "settingsTiles"));
        ASSERT_NE(list, nullptr);
        QQuickItem* low = nullptr;
        for (int t = 0; t < 16 && !low; ++t) {
            auto* tile =
                qobject_cast<QQuickItem*>(test::findNamed(list, QString("settingsTile%1").arg(t)));
            const qreal top = tile ? tile->mapToItem(list, QPointF(0, 0)).y() : -1;
            if (top > list->height() - 150 && top < list->height() - 30)
                low = tile;
        }
        ASSERT_NE(low, nullptr) << "a tile in the list's lowest band";
        const qreal contentY = list->property("contentY").toReal();
        const QPoint point = low->mapToScene(QPointF(low->width() / 2, 12)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, point);
        test::settle(400);
        EXPECT_EQ(list->property("contentY").toReal(), contentY) << "the list kept still";
        QTest::keyClick(window, Qt::Key_Escape); // whatever the tile opened
        test::settle(300);
        AppRouter::instance()->go("/library"); // and back, from the first tile
        ASSERT_TRUE(at("/library"));
        AppRouter::instance()->go("/settings");
    }

    // Sign out: the last tile, back to the sign-in page.
    ASSERT_TRUE(focusReaches(window, "settingsTile0")) << focusedName(window).toStdString();
    down(window, 14);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/login"));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

} // namespace
