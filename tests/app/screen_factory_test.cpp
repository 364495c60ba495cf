/*
 * Checks the way from a route to its screen object. The first test builds screens straight from
 * the route table by class name; the second drives one router through a growing stack of pages,
 * reading typed arguments off each screen, then goes back once. Its steps depend on their order,
 * since the last check expects the browse screen that was opened before the player.
 */
#include "app/screen_factory.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "features/movies/screens/browse_screen.h"
#include "features/movies/screens/vod_detail_screen.h"
#include "features/player/screens/player_screen.h"
#include "features/series/screens/series_detail_screen.h"
#include "shared/screens/screen.h"

#include <QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The page shown: the top one, or the top one inside the shell.
const Page& shownPage(AppRouter& router)
{
    const Page& top = router.pages()->top();
    // The returned reference points into the router's pages, so the tests call this again after
    // each navigation rather than keep it.
    return top.children && !top.children->isEmpty() ? top.children->top() : top;
}

// Every route with a view has a screen of the class it names.
TEST(ScreenFactory, EveryRouteHasItsScreen)
{
    for (const RouteDef& route : routeTable()) {
        if (route.view.isEmpty())
            continue;
        // The test owns the screen made here, and unique_ptr deletes it at the end of each pass,
        // even when an ASSERT leaves early.
        std::unique_ptr<QObject> screen(makeScreen(route.screenClass, {}));
        ASSERT_NE(screen, nullptr) << route.pattern.toStdString();
        EXPECT_NE(qobject_cast<Screen*>(screen.get()), nullptr) << route.pattern.toStdString();
        // className() includes the namespace, hence the prefix before the table's bare class name.
        EXPECT_EQ(QString::fromLatin1(screen->metaObject()->className()),
                  "velmora::" + route.screenClass);
    }
    EXPECT_EQ(makeScreen(QStringLiteral("NoSuchScreen"), {}), nullptr);
}

// The router makes each page's screen with the location's arguments in
// their typed form, and the screen goes with its page.
TEST(ScreenFactory, TheRouterHandsEachPageItsScreenWithTypedArguments)
{
    AppRouter router([] { return true; });
    router.go(QStringLiteral("/movies/42"));
    auto* movie = qobject_cast<VodDetailScreen*>(shownPage(router).screen);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->movieId(), "42");

    router.push(QStringLiteral("/series/7"));
    auto* series = qobject_cast<SeriesDetailScreen*>(shownPage(router).screen);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->seriesId(), "7");

    // The title's "&" is written %26; a bare one would end the title and begin another parameter.
    // Decoded, %20%26%20 gives " & ".
    router.push(QStringLiteral("/browse?type=series&catId=200&title=Drama%20%26%20Crime"));
    auto* browse = qobject_cast<BrowseScreen*>(shownPage(router).screen);
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->type(), ContentKind::Series);
    EXPECT_EQ(browse->catId(), "200");
    EXPECT_EQ(browse->title(), "Drama & Crime");

    PlayerArgs args;
    args.url = QStringLiteral("http://127.0.0.1:1/movie/a b.mp4");
    args.title = QStringLiteral("Evening Film");
    args.type = PlaybackKind::Movie;
    args.contentId = QStringLiteral("9");
    router.push(args.toLocation());
    auto* player = qobject_cast<PlayerScreen*>(shownPage(router).screen);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->title(), "Evening Film");
    EXPECT_FALSE(player->isLive());
    // No key was set in the arguments, so the expected one comes from the kind and the content id:
    // a movie with id 9 gives "vod:9".
    EXPECT_EQ(player->progressKey(), "vod:9");

    // QPointer turns null when the object is destroyed, which makes the deletion visible. The wait
    // runs the event loop for up to two seconds, so a deferred deletion passes too.
    const QPointer<QObject> leaving = shownPage(router).screen;
    router.back();
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaving.isNull(); }, 2000))
        << "the screen goes with its page";
    // Comparing pointers shows that the covered page kept its screen and did not get a new one.
    EXPECT_EQ(shownPage(router).screen, browse);
}

} // namespace
