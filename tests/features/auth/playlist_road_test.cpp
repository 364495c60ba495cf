/*
 * Drives the app window through two playlist sign-ins, one from a link typed with the keys and one
 * from a file picked in the chooser, and follows both on to live TV. Input goes in as simulated
 * keys and clicks; results are read back from named QML items, the router's location, and the
 * session and store singletons. A key press acts on whatever the previous ones left focused, so
 * adding or dropping a press shifts the steps after it. That is why waits on focus, location or
 * item properties stand between the presses.
 */
#include "core/router/app_router.h"
#include "core/services/local_store.h"
#include "core/services/xtream_session.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::at;
using test::focusedName;
using test::focusReaches;
using test::focusWithin;

namespace {

// Whether a video named `video` draws frames (a player left a moment ago may
// still be there beside the new one).
bool frames(QQuickWindow* window, const char* video, int drawn = 5)
{
    // The items are listed anew on each poll, and one match among those sharing the name is
    // enough. The comparison is strict: with the default of 5, a video passes at its sixth frame.
    // After 15 seconds without one the result is false.
    return QTest::qWaitFor(
        [&] {
            for (QQuickItem* item : test::allItems(window->contentItem()))
                if (item->objectName() == video && item->property("framesDrawn").toInt() > drawn)
                    return true;
            return false;
        },
        15000);
}

// A provider that hands out only a playlist link: "Playlist (M3U)…" on the
// sign-in page, its address typed with the keys, then a live channel with
// the guide the playlist names, a movie and an episode, each playing.
TEST(PlaylistRoad, ByKeysFromAPlaylistLinkToLiveTvAMovieAndAnEpisode)
{
    // The peers are declared before the app, so they are destroyed after it and outlast the window
    // that talks to them.
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::findNamed(window, "serverCombo"); }, 5000));
    test::settle(300);
    // A fixed starting point for the arrows, wherever the page put the focus by itself.
    QMetaObject::invokeMethod(test::findNamed(window, "username"), "forceActiveFocus");

    // Up to the server list, open it, down to the last entry.
    QTest::keyClick(window, Qt::Key_Up);
    ASSERT_TRUE(focusWithin(window, "serverDropdown")) << focusedName(window).toStdString();
    QObject* combo = test::findNamed(window, "serverCombo");
    QTest::keyClick(window, Qt::Key_Return);
    test::settle(300);
    // The presses are not matched to the number of servers; they rely on the list stopping at its
    // last entry. The wait on displayText below proves that the right one was chosen.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return combo->property("displayText").toString() == "Playlist (M3U)…"; }, 3000))
        << combo->property("displayText").toString().toStdString();
    EXPECT_FALSE(test::shown(window, "username")) << "a playlist has no account to type";
    EXPECT_FALSE(test::shown(window, "password"));

    // The address, by keys; the guide is left to the playlist.
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(focusWithin(window, "serverAddress")) << focusedName(window).toStdString();
    // This exact string is also the key for the store lookup at the end, so the typed text and the
    // kept address must agree to the character.
    const QString address = QString::fromStdString(peers->baseUrl()) +
                            "/get.php?username=demo&password=demo&type=m3u_plus&output=ts";
    test::typeText(window, address);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(focusWithin(window, "guideAddress"));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(focusedName(window), "signInButton");
    test::settle(100);
    test::saveShot(window, "playlist-sign-in.png");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/live", 15000));
    ASSERT_TRUE(XtreamSession::instance()->isPlaylist());

    // Live TV: the first channel plays, with the programme the guide gives.
    LiveTvScreen* live = test::liveTvWithRows(window, 3);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return live->detail().value("hasProgramme").toBool(); }, 20000))
        << "no programme from the playlist's guide";
    EXPECT_TRUE(frames(window, "previewVideo")) << "the channel does not play";
    test::settle(500);
    test::saveShot(window, "playlist-live.png");

    // A movie: the sidebar, Movies, the first card, Play.
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/movies"));
    // The result is held back so that the screenshot is saved even when the focus never arrives;
    // only then does the test stop.
    const bool card = focusReaches(window, "card0");
    test::saveShot(window, "playlist-movies.png");
    ASSERT_TRUE(card) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/movies/"); }, 3000));
    ASSERT_TRUE(focusReaches(window, "playButton")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 3000));
    EXPECT_TRUE(frames(window, "video")) << "the movie does not play";
    test::saveShot(window, "playlist-movie.png");
    QTest::keyClick(window, Qt::Key_Escape);
    // Focus back on the Play button shows that the player has given up the keys. Without this wait
    // the second Escape could still go to the player and not to the movie's page.
    ASSERT_TRUE(focusReaches(window, "playButton")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/movies"));

    // An episode: Series, the first show, its first episode.
    ASSERT_TRUE(focusReaches(window, "card0")) << focusedName(window).toStdString();
    // From the first card, Left enters the sidebar on the entry of the open page, Movies, so a
    // single Down is enough for Series.
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_TRUE(focusWithin(window, "sidebarItem3")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/series")) << AppRouter::instance()->location().toStdString();
    ASSERT_TRUE(focusReaches(window, "card0")) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/series/"); }, 3000));
    ASSERT_TRUE(focusReaches(window, "episode0")) << focusedName(window).toStdString();
    test::settle(500);
    test::saveShot(window, "playlist-series.png");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 3000));
    EXPECT_TRUE(frames(window, "video")) << "the episode does not play";
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(focusReaches(window, "episode0")) << focusedName(window).toStdString();

    // Kept for the next time, address and all in protected storage.
    const auto kept = LocalStore::instance()->localServerAt(address);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->playlist);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

} // namespace

namespace {

// A playlist file, chosen with the mouse and the keys in the product's own
// chooser, then signed in with by a click.
TEST(PlaylistRoad, AFileChosenInTheChooserSignsIn)
{
    test::RunningPeers peers;
    const QString folder = QDir::homePath() + "/Playlists";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // The inner block closes the file at its end, which flushes the text to disk before the
        // app starts and reads it.
        QFile file(folder + "/road.m3u");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString live = QString::fromStdString(peers->baseUrl()) + "/live/demo/demo/";
        // Two entries in one group, both pointing at streams of the local peers. They are the two
        // channels counted at the end.
        file.write(("#EXTM3U\n#EXTINF:-1 group-title=\"Road\",Road One\n" + live +
                    "1000.ts\n#EXTINF:-1 group-title=\"Road\",Road Two\n" + live + "1001.ts\n")
                       .toUtf8());
    }
    test::AppWindow app(peers);
    QQuickWindow* window = app.start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::findNamed(window, "serverCombo"); }, 5000));
    test::settle(300);
    QObject* combo = test::findNamed(window, "serverCombo");
    // The playlist entry is the last one, so its index is count minus one: 4 entries give 3.
    // Emitting the signal directly skips the popup, and the wait on displayText shows that the
    // page acted on it.
    const int last = combo->property("count").toInt() - 1;
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, last));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return combo->property("displayText").toString() == "Playlist (M3U)…"; }, 3000));
    test::settle(200);

    auto* chooseFile = qobject_cast<QQuickItem*>(test::findNamed(window, "chooseFileButton"));
    ASSERT_NE(chooseFile, nullptr);
    ASSERT_TRUE(chooseFile->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, test::middleOf(chooseFile));
    ASSERT_TRUE(focusWithin(window, "chooserList")) << focusedName(window).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::findNamed(window, "chooserEntry0"); }, 3000));
    // Down to the folder "Playlists" in the list shown.
    const auto downToPlaylists = [&] {
        // Assumes the cursor is on entry 0 when called. With "Playlists" at index 2, entries 0 and
        // 1 each cost one Down and the loop stops there; at index 0 no key is pressed. A missing
        // entry ends the walk too, and the caller's next wait then fails.
        for (int i = 0; i < 10; ++i) {
            QObject* entry =
                test::findNamed(window, ("chooserEntry" + QString::number(i)).toUtf8());
            if (!entry || entry->property("fileName").toString() == "Playlists")
                break;
            QTest::keyClick(window, Qt::Key_Down);
        }
    };
    // By keys into the folder (folders come first; the home holds no other).
    downToPlaylists();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on every poll, because entry 0 stands for a different file once the
            // list shows another folder.
            QObject* entry = test::findNamed(window, "chooserEntry0");
            return entry && entry->property("fileName").toString() == "road.m3u";
        },
        3000));
    test::settle(200);
    test::saveShot(window, "playlist-chooser.png");
    // Left goes up a folder and OK comes back into it.
    QTest::keyClick(window, Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QObject* entry = test::findNamed(window, "chooserEntry0");
            // Only the file's name is ruled out here; a null entry, as between two lists, keeps
            // the wait going.
            return entry && entry->property("fileName").toString() != "road.m3u";
        },
        3000));
    downToPlaylists();
    QTest::keyClick(window, Qt::Key_Return);
    // The file, by a click.
    QQuickItem* file = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The lambda stores the item in the outer variable, so the click below lands on the
            // same entry that passed the name check.
            file = qobject_cast<QQuickItem*>(test::findNamed(window, "chooserEntry0"));
            return file && file->property("fileName").toString() == "road.m3u";
        },
        3000));
    test::settle(100);
    QTest::mouseClick(window, Qt::LeftButton, {}, test::middleOf(file));
    QObject* address = test::findNamed(window, "serverAddress");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return address->property("text").toString() == folder + "/road.m3u"; }, 3000))
        << address->property("text").toString().toStdString();
    EXPECT_TRUE(focusWithin(window, "serverAddress")) << focusedName(window).toStdString();

    auto* signIn = qobject_cast<QQuickItem*>(test::findNamed(window, "signInButton"));
    QTest::mouseClick(window, Qt::LeftButton, {}, test::middleOf(signIn));
    ASSERT_TRUE(at("/live", 15000));
    EXPECT_EQ(XtreamSession::instance()->baseUrl,
              QUrl::fromLocalFile(folder + "/road.m3u").toString());
    LiveTvScreen* live = test::liveTvWithRows(window, 1);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->channelCount(), 2);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
    // Takes the server off the shared store again, since a later test using the same store would
    // find it in its list. The base URL is optional, hence the fallback to an empty string for the
    // lookup.
    if (const auto kept = LocalStore::instance()->localServerAt(
            XtreamSession::instance()->baseUrl.value_or(QString())))
        LocalStore::instance()->removeLocalServer(kept->id);
}

} // namespace
