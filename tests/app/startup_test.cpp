/*
 * Runs the real start-up against the process-wide services and samples their state at the moment
 * the engine reports its root object. One test expects a signed-out start to show login only after
 * the store is read; the other expects a stored profile to open the window before a delayed
 * library arrives. Both need a process in which the store has not been loaded yet.
 */
#include "app/application.h"
#include "core/images/decoded_image_cache.h"
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/data_folder.h"
#include "core/services/local_store.h"
#include "faults.h"
#include "support/await.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <qcorotask.h>

using namespace velmora;

namespace {

QQuickWindow* rootWindow(QQmlApplicationEngine& engine)
{
    return engine.rootObjects().isEmpty()
               ? nullptr
               : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

TEST(StartUpWindow, OpensTheDarkWindowOnLogin)
{
    // The limits are checked before start-up runs; the byte limit is 160 MiB, that is 160 * 1024 *
    // 1024.
    EXPECT_EQ(DecodedImageCache::instance().maxImages(), 600);
    EXPECT_EQ(DecodedImageCache::instance().maxBytes(), 167772160);

    test::WarningCollector warnings;
    QQmlApplicationEngine engine;
    bool windowBeforeServices = false;
    bool windowBeforeStore = false;
    // The store is a singleton, so one loaded by an earlier test would make the order checks below
    // meaningless.
    ASSERT_FALSE(LocalStore::instance()->loaded()) << "a process of its own";
    // The first window may only appear once the services are up and the
    // whole store has been read.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, [&] {
        // An empty location is taken as the sign that the router has not been sent anywhere yet.
        windowBeforeServices = AppRouter::instance()->location().isEmpty();
        windowBeforeStore = !LocalStore::instance()->loaded();
    });
    test::await(startApplication(engine));

    EXPECT_FALSE(windowBeforeServices);
    EXPECT_FALSE(windowBeforeStore);
    EXPECT_TRUE(LocalStore::instance()->loaded());
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());
    EXPECT_EQ(AppRouter::instance()->location(), "/login");

    QQuickWindow* window = rootWindow(engine);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "Velmora TV");
    // The window must be on screen before it is grabbed, and the pause afterwards lets the first
    // frames settle.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    test::settle(300);

    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(VELMORA_ARTIFACTS_DIR);
    shot.save(QStringLiteral(VELMORA_ARTIFACTS_DIR "/login-route.png"));
    // Samples a point 4 pixels in from the bottom left corner, where the page background is
    // expected.
    EXPECT_EQ(shot.pixelColor(4, shot.height() - 4).name(), "#050615");
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();

    // Signed out, a deep link still lands on the login page.
    AppRouter::instance()->go("/movies/123");
    EXPECT_EQ(AppRouter::instance()->location(), "/login");
}

// A stored cloud profile: the window comes first, and the library is pulled
// behind it (a slow or absent backend held start-up back for 10 to 30 s).
TEST(StartUpWindow, TheWindowDoesNotWaitForTheCloudLibrary)
{
    // A data folder of its own: the profile written here must not reach the
    // tests that run after this one in the same home.
    QTemporaryDir home;
    // Has to come before anything loads the store, since the data folder depends on it.
    qputenv("APPDATA", home.path().toUtf8());
    ASSERT_FALSE(LocalStore::instance()->loaded()) << "a process of its own";
    test::RunningPeers peers;
    const std::string profileId = peers.signUpProfile("ada", "s3cret-pass", "Ada");
    ASSERT_FALSE(profileId.empty());
    httplib::Client client("127.0.0.1", peers->port());
    // The favourite is put on the peer only, not in the local store, so it can reach the program
    // through the cloud pull alone.
    ASSERT_TRUE(client.Put("/v1/profile/library", {{"x-profile-id", profileId}},
                           R"({"favorites":[{"id":"7","kind":"vod","name":"Dune"}]})",
                           "application/json"));
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    QFile stored(dataFolder() + "/store.json");
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    // The file names a profile but holds no favourites, which makes the count of 0 at the window
    // meaningful.
    stored.write(QByteArray::fromStdString(
        nlohmann::json{{"profileId", profileId}, {"profileName", "Ada"}}.dump()));
    stored.close();
    ApiClient::instance()->setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
    // Set after the upload above, which uses the same path and would otherwise be delayed too.
    peers->faults().set("/v1/profile/library", "delay:1500");

    QQmlApplicationEngine engine;
    // Optional, so that a window that was not created is told apart from one that opened with no
    // favourites.
    std::optional<qsizetype> favouritesAtWindow;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated,
                     [&] { favouritesAtWindow = LocalStore::instance()->favorites().size(); });
    test::await(startApplication(engine));
    ASSERT_TRUE(favouritesAtWindow.has_value());
    EXPECT_EQ(*favouritesAtWindow, 0) << "the window did not wait for the library";
    // Start-up has already returned here, so the event loop must keep running for the pull to
    // finish.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !LocalStore::instance()->favorites().isEmpty(); }, 15000))
        << "the library arrives behind it";
}

} // namespace
