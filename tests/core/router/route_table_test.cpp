/*
 * Checks route matching and the sign-in guard with tables of addresses. matchRoute turns a
 * location into a route and its arguments, and guardRedirect turns a path and the sign-in state
 * into a redirect or none. Two parameterised suites feed their rows through one test body each,
 * while the plain tests cover the browse arguments, their round trip through an address, and the
 * guard. The cases share only constant default maps, so a new route or query is covered by adding
 * a row.
 */
#include "core/router/route_table.h"
#include "support/qml_test_support.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct RouteCase
{
    const char* location;
    const char* screen; // nullptr: no route matches
    bool inShell;
    // Compared as a whole map, defaults included, so an unexpected key fails as surely as a
    // missing one.
    QVariantMap args;
};

class RouteTableTest : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(RouteTableTest, MatchesLocation)
{
    const RouteCase& c = GetParam();
    const auto match = matchRoute(QString::fromUtf8(c.location));
    // A null screen marks an address that must not match, and the columns after it are then not
    // read.
    if (!c.screen) {
        EXPECT_FALSE(match.has_value()) << c.location;
        return;
    }
    ASSERT_TRUE(match.has_value()) << c.location;
    EXPECT_EQ(match->route->screenClass, QString::fromUtf8(c.screen));
    EXPECT_EQ(match->route->inShell, c.inShell);
    EXPECT_EQ(match->args, c.args) << c.location;
}

// What /player gives without a query. withDefaults() builds other expected maps on it, so a
// changed default is changed here once.
const QVariantMap kPlayerDefaults{{"url", ""}, {"title", ""}, {"type", "live"}};
const QVariantMap kBrowseDefaults{{"type", "vod"}, {"catId", ""}, {"title", "Browse"}};

// Values are percent-decoded after the query is split: "a%26b" arrives as "a&b" instead of ending
// at the ampersand. The closing lambda names each case from its index and location.
INSTANTIATE_TEST_SUITE_P(
    EveryRoute, RouteTableTest,
    ::testing::Values(
        RouteCase{"/login", "LoginScreen", false, {}},
        RouteCase{"/loading", "LoadingScreen", false, {}},
        RouteCase{"/live", "LiveTvScreen", true, {}},
        RouteCase{"/movies", "VodHomeScreen", true, {}},
        RouteCase{"/movies/123", "VodDetailScreen", true, {{"id", "123"}}},
        RouteCase{"/series", "SeriesHomeScreen", true, {}},
        RouteCase{"/series/77", "SeriesDetailScreen", true, {{"id", "77"}}},
        RouteCase{"/search", "SearchScreen", true, {}},
        RouteCase{"/library", "LibraryScreen", true, {}}, RouteCase{"/epg", "EpgScreen", true, {}},
        RouteCase{"/settings", "SettingsScreen", true, {}},
        RouteCase{"/player", "PlayerScreen", false, kPlayerDefaults},
        RouteCase{"/multiview", "MultiviewScreen", false, {}},
        RouteCase{"/multiview?category=a%26b", "MultiviewScreen", false, {{"category", "a&b"}}},
        RouteCase{"/profiles", "ProfileScreen", false, {}},
        RouteCase{"/playlist-settings", "PlaylistSettingsScreen", false, {}},
        RouteCase{"/browse", "BrowseScreen", false, kBrowseDefaults},
        // Paths are matched exactly; ":id" takes exactly one non-empty segment.
        RouteCase{"/", nullptr, false, {}}, RouteCase{"/nowhere", nullptr, false, {}},
        RouteCase{"/movies/", nullptr, false, {}}, RouteCase{"/movies/1/2", nullptr, false, {}},
        RouteCase{"/live/", nullptr, false, {}}, RouteCase{"/LIVE", nullptr, false, {}}),
    [](const auto& info) { return test::caseName(info.index, info.param.location); });

struct PlayerCase
{
    const char* query;
    QVariantMap expected;
};

class PlayerArgsTest : public ::testing::TestWithParam<PlayerCase>
{
};

TEST_P(PlayerArgsTest, ParsesQuery)
{
    const auto match = matchRoute(QStringLiteral("/player") + QString::fromUtf8(GetParam().query));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->args, GetParam().expected) << GetParam().query;
}

QVariantMap withDefaults(QVariantMap extra)
{
    QVariantMap map = kPlayerDefaults;
    // Entries in extra win, since inserting a map replaces values under equal keys: {"type",
    // "catchup"} takes the place of "live".
    map.insert(extra);
    return map;
}

// season and episode are kept only when the whole text is a whole number in range: "2x", an empty
// value, "1.5" and 99999999999 leave the key out, while "+4", "-1" and "0" are accepted as 4, -1
// and 0.
INSTANTIATE_TEST_SUITE_P(
    Queries, PlayerArgsTest,
    ::testing::Values(
        PlayerCase{"", kPlayerDefaults},
        PlayerCase{"?season=2x&episode=3", withDefaults({{"episode", 3}})},
        PlayerCase{"?season=&episode=+4", withDefaults({{"episode", 4}})},
        PlayerCase{"?season=1.5&episode=99999999999", kPlayerDefaults},
        PlayerCase{"?season=-1&episode=0", withDefaults({{"season", -1}, {"episode", 0}})},
        PlayerCase{"?type=vod&url=http%3A%2F%2Fh%3A8080%2Fmovie%2Fu%2Fp%2F5.mkv"
                   "&title=Dune%20%C2%B7%20Part%20Two&contentId=5&poster=http%3A%2F%2Fi%2Fp.jpg",
                   {{"url", "http://h:8080/movie/u/p/5.mkv"},
                    {"title", "Dune \u00b7 Part Two"},
                    {"type", "vod"},
                    {"contentId", "5"},
                    {"poster", "http://i/p.jpg"}}},
        PlayerCase{"?type=episode&url=u&title=Pilot&contentId=9&key=series%3A12&ctitle=Show"
                   "&sub=S1%20E2%20%C2%B7%20Pilot&season=1&episode=2",
                   {{"url", "u"},
                    {"title", "Pilot"},
                    {"type", "episode"},
                    {"contentId", "9"},
                    {"key", "series:12"},
                    {"ctitle", "Show"},
                    {"sub", "S1 E2 \u00b7 Pilot"},
                    {"season", 1},
                    {"episode", 2}}},
        PlayerCase{"?type=catchup", withDefaults({{"type", "catchup"}})},
        // A kind of playback this version does not know plays as live.
        PlayerCase{"?type=radio", kPlayerDefaults},
        // Present but empty is not absent: the value is the empty string.
        PlayerCase{"?contentId=&key=", withDefaults({{"contentId", ""}, {"key", ""}})}),
    [](const auto& info) { return test::caseName(info.index, info.param.query); });

TEST(BrowseArgs, ReadsTypeCategoryAndTitle)
{
    const auto match = matchRoute("/browse?type=series&catId=42&title=Drama%20%26%20Crime");
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->args,
              (QVariantMap{{"type", "series"}, {"catId", "42"}, {"title", "Drama & Crime"}}));
}

// A category id is the provider's text: "&", "#" or "=" in it stay in the id.
TEST(BrowseArgs, ListMoviesUnlessToldSeries)
{
    // Only the exact text "series" asks for series, so a capital S, an empty value or an unknown
    // word gives "vod".
    for (const char* type : {"channel", "movie", "", "Series"}) {
        const auto match = matchRoute(QStringLiteral("/browse?type=") + QString::fromUtf8(type));
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->args.value("type"), "vod") << type;
    }
}

TEST(BrowseArgs, GoThroughTheirAddressWhole)
{
    // Unescaped, the "&catId=" inside the id would begin a second pair and "#" a fragment, so
    // toLocation() has to encode what matchRoute() decodes again.
    const BrowseArgs args{ContentKind::Movie, "7&catId=9#x", "Kids = Family & More"};
    const auto match = matchRoute(args.toLocation());
    ASSERT_TRUE(match.has_value());
    const BrowseArgs back = BrowseArgs::fromVariantMap(match->args);
    EXPECT_EQ(back.type, args.type);
    EXPECT_EQ(back.catId, args.catId);
    EXPECT_EQ(back.title, args.title);
}

TEST(Guard, RedirectsBothWays)
{
    // Signed out, each path here except /login leads to /login, unknown ones included. Signed in,
    // only /login moves on, to /loading. Both targets are themselves left alone in the state that
    // leads to them, so one redirect never sets off another.
    struct Case
    {
        const char* path;
        bool loggedIn;
        const char* redirect; // nullptr: none
    } cases[] = {
        {"/login", false, nullptr},   {"/live", false, "/login"},    {"/loading", false, "/login"},
        {"/player", false, "/login"}, {"/nowhere", false, "/login"}, {"/login", true, "/loading"},
        {"/live", true, nullptr},     {"/loading", true, nullptr},   {"/movies/5", true, nullptr},
    };
    for (const Case& c : cases) {
        const auto redirect = guardRedirect(QString::fromUtf8(c.path), c.loggedIn);
        // A missing redirect becomes "(none)", which equals no path here and reads clearly in a
        // failure.
        if (c.redirect)
            EXPECT_EQ(redirect.value_or("(none)"), QString::fromUtf8(c.redirect)) << c.path;
        else
            EXPECT_FALSE(redirect.has_value()) << c.path << " " << c.loggedIn;
    }
}

} // namespace
