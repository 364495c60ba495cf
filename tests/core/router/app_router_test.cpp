/*
 * Drives the router through go, push, replace and back, and checks the location and the pages that
 * result. Pages lie on two levels: full-window pages on the top stack, and in-shell pages on the
 * child stack of a ShellScreen entry. What a step does therefore depends on whether the shell is
 * on top. The router asks a callback whether someone is signed in, which the tests steer through
 * one flag.
 */
#include "core/router/app_router.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

class AppRouterTest : public ::testing::Test
{
protected:
    bool loggedIn = true;
    // The lambda reads the flag when it is called, so a test may still change it after the router
    // is built.
    AppRouter router{[this] { return loggedIn; }};

    PageStackModel& top() { return *router.pages(); }
    // Null when there is no page or when the top one is a full-window page. Tests that follow the
    // pointer must have a shell on top.
    PageStackModel* shellStack() { return top().isEmpty() ? nullptr : top().top().children; }
};

TEST_F(AppRouterTest, StartsAtLoginWhateverWasSignedIn)
{
    loggedIn = false;
    router.start("/");
    EXPECT_EQ(router.location(), "/login");
    EXPECT_EQ(top().count(), 1);
    EXPECT_EQ(top().top().screenClass, "LoginScreen");
}

TEST_F(AppRouterTest, SignedOutEveryPathLandsOnLogin)
{
    loggedIn = false;
    // Being signed out counts before anything else: even the unknown "/nowhere" gives the login
    // page, not NotFound.
    for (const char* path : {"/live", "/movies/3", "/player?url=x", "/nowhere"}) {
        router.go(path);
        EXPECT_EQ(router.location(), "/login") << path;
        router.push(path);
        EXPECT_EQ(router.location(), "/login") << path;
    }
}

TEST_F(AppRouterTest, SignedInLoginLandsOnLoading)
{
    router.go("/login");
    EXPECT_EQ(router.location(), "/loading");
    EXPECT_EQ(top().top().screenClass, "LoadingScreen");
    EXPECT_EQ(top().top().children, nullptr);
}

TEST_F(AppRouterTest, InShellRoutesLiveInsideTheShell)
{
    router.go("/movies/123");
    ASSERT_EQ(top().count(), 1);
    EXPECT_EQ(top().top().screenClass, "ShellScreen");
    ASSERT_NE(shellStack(), nullptr);
    EXPECT_EQ(shellStack()->top().screenClass, "VodDetailScreen");
    EXPECT_EQ(shellStack()->top().args.value("id"), "123");

    // Going to a full-window page replaces the shell instead of lying above it.
    router.go("/browse");
    EXPECT_EQ(top().count(), 1);
    EXPECT_EQ(top().top().screenClass, "BrowseScreen");
    EXPECT_EQ(top().top().children, nullptr);
}

TEST_F(AppRouterTest, GoBetweenShellDestinationsKeepsTheShell)
{
    router.go("/live");
    // Kept to compare addresses later: an equal pointer shows that the shell's stack was not built
    // anew. The player pushed above it is gone after the go.
    PageStackModel* shell = shellStack();
    router.push("/player?url=a");
    router.go("/series");
    EXPECT_EQ(top().count(), 1);
    EXPECT_EQ(shellStack(), shell);
    EXPECT_EQ(shell->count(), 1);
    EXPECT_EQ(router.location(), "/series");
}

TEST_F(AppRouterTest, PushAndBackReturnToThePageBelow)
{
    router.go("/movies");
    router.push("/movies/5");
    EXPECT_EQ(top().count(), 1);
    EXPECT_EQ(shellStack()->count(), 2);
    EXPECT_EQ(router.location(), "/movies/5");

    // The player goes on the top stack, while the shell below keeps its two pages. So the first
    // back uncovers "/movies/5", and the second leaves the shell's own stack with "/movies".
    router.push("/player?type=vod&url=u");
    EXPECT_EQ(top().count(), 2);
    EXPECT_EQ(top().top().screenClass, "PlayerScreen");
    EXPECT_EQ(router.location(), "/player?type=vod&url=u");

    router.back();
    EXPECT_EQ(router.location(), "/movies/5");
    router.back();
    EXPECT_EQ(router.location(), "/movies");
}

TEST_F(AppRouterTest, BackWithNothingBelowGoesToSectionHome)
{
    router.go("/series/9");
    // go leaves a single page, so back has nothing to pop and uses the path it is given.
    ASSERT_FALSE(router.canPop());
    router.back("/series");
    EXPECT_EQ(router.location(), "/series");

    router.go("/playlist-settings");
    router.back("/settings");
    EXPECT_EQ(router.location(), "/settings");
    EXPECT_EQ(top().top().screenClass, "ShellScreen");
}

TEST_F(AppRouterTest, ReplaceSwapsTheCurrentPage)
{
    router.go("/series/9");
    router.push("/player?type=episode&episode=1");
    // Only the player is swapped: the count stays 2 and one back still reaches the series.
    router.replace("/player?type=episode&episode=2");
    EXPECT_EQ(top().count(), 2);
    EXPECT_EQ(top().top().args.value("episode"), 2);
    router.back();
    EXPECT_EQ(router.location(), "/series/9");

    // With the shell on top, replace works on the shell's own stack, and both stacks keep one
    // page.
    router.replace("/series/10");
    EXPECT_EQ(top().count(), 1);
    EXPECT_EQ(shellStack()->count(), 1);
    EXPECT_EQ(router.location(), "/series/10");
}

TEST_F(AppRouterTest, InShellPushAboveAFullWindowPageOpensAShell)
{
    router.go("/live");
    router.push("/multiview");
    // The first shell lies covered by "/multiview", so a second one opens above: shell, multiview,
    // shell make 3.
    router.push("/movies/7");
    EXPECT_EQ(top().count(), 3);
    EXPECT_EQ(top().top().screenClass, "ShellScreen");
    EXPECT_EQ(router.location(), "/movies/7");
    router.back();
    EXPECT_EQ(router.location(), "/multiview");
}

TEST_F(AppRouterTest, UnknownPathShowsNotFound)
{
    router.go("/live");
    // "/movies/1" alone would match; the extra segment fits no route. The page keeps the path that
    // was asked for.
    router.push("/movies/1/extra");
    EXPECT_EQ(top().top().screenClass, "NotFound");
    EXPECT_EQ(top().top().location, "/movies/1/extra");
    router.back();
    EXPECT_EQ(router.location(), "/live");
}

TEST_F(AppRouterTest, AnnouncesEveryLocationChange)
{
    // Must be listening before the first go; one signal is expected for each of the three steps.
    QSignalSpy spy(&router, &AppRouter::locationChanged);
    router.go("/live");
    router.push("/search");
    router.back();
    EXPECT_EQ(spy.count(), 3);
}

} // namespace
