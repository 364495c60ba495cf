/*
 * Starts the whole application once in its own process and follows it to the first screen. A
 * signal handler samples the router and the store at the moment the root object appears;
 * afterwards the window, its picture and the collected warnings are checked. All steps share
 * process-wide singletons, so their order matters.
 */
#include "core/images/decoded_image_cache.h"
#include "core/router/app_router.h"
#include "core/services/auth_service.h"
#include "core/services/local_store.h"
#include "core/startup/application.h"
#include "support/await.h"
#include "support/qml_test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <qcorotask.h>

using namespace velmora;

namespace {

QQuickWindow* rootWindow(QQmlApplicationEngine& engine)
{
    // Null covers both an engine that loaded nothing, where first() would have no element to
    // return, and a root object that is not a window.
    return engine.rootObjects().isEmpty()
               ? nullptr
               : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

TEST(StartUp, OpensTheDarkWindowOnLogin)
{
    EXPECT_EQ(DecodedImageCache::instance().maxImages(), 600);
    EXPECT_EQ(DecodedImageCache::instance().maxBytes(), 167772160);

    test::WarningCollector warnings;
    QQmlApplicationEngine engine;
    bool windowBeforeServices = false;
    bool windowBeforeStore = false;
    ASSERT_FALSE(LocalStore::instance()->loaded()) << "a process of its own";
    // The first window may only appear once the services are up and the
    // whole store has been read.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, [&] {
        // An empty location means the router has not been set up yet. The handler is connected
        // before startApplication() because the signal fires during it.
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    test::settle(300);

    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    // QImage::save() does not create missing directories.
    QDir().mkpath(VELMORA_ARTIFACTS_DIR);
    shot.save(QStringLiteral(VELMORA_ARTIFACTS_DIR "/login-route.png"));
    EXPECT_EQ(shot.pixelColor(4, shot.height() - 4).name(), "#050615");
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();

    // Signed out, a deep link still lands on the login page.
    AppRouter::instance()->go("/movies/123");
    EXPECT_EQ(AppRouter::instance()->location(), "/login");
}

} // namespace
