/*
 * Turns the class name of a screen into a new screen object. makeScreen() looks the name up in a
 * fixed table of functions and runs the one it finds with the route's arguments. Screens that need
 * no arguments share one template, while the others have theirs converted and handed over before
 * the screen is returned. A new screen needs an entry in the table, or its name gives null.
 */
#include "screen_factory.h"

#include "core/router/route_table.h"
#include "features/auth/screens/loading_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/epg/screens/epg_screen.h"
#include "features/library/screens/library_screen.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "features/movies/screens/browse_screen.h"
#include "features/movies/screens/vod_detail_screen.h"
#include "features/movies/screens/vod_home_screen.h"
#include "features/multiview/screens/multiview_screen.h"
#include "features/player/screens/player_screen.h"
#include "features/search/screens/search_screen.h"
#include "features/series/screens/series_detail_screen.h"
#include "features/series/screens/series_home_screen.h"
#include "features/settings/screens/playlist_settings_screen.h"
#include "features/settings/screens/profile_screen.h"
#include "features/settings/screens/settings_screen.h"

#include <QHash>
#include <functional>

namespace velmora {

namespace {

using Maker = std::function<Screen*(const QVariantMap& args)>;

// T must be default-constructible and convert to the Screen* that Maker returns; the arguments are
// ignored.
template <typename T> Maker plain()
{
    return [](const QVariantMap&) { return new T; };
}

// A missing id gives an empty string, not an error, and the screen is made all the same.
QString idOf(const QVariantMap& args)
{
    return args.value(QStringLiteral("id")).toString();
}

const QHash<QString, Maker>& makers()
{
    // Built on the first call and never changed after, so the iterators that makeScreen() takes
    // stay valid.
    static const QHash<QString, Maker> table = {
        {"LoginScreen", plain<LoginScreen>()},
        {"LoadingScreen", plain<LoadingScreen>()},
        {"LiveTvScreen", plain<LiveTvScreen>()},
        {"VodHomeScreen", plain<VodHomeScreen>()},
        {"SeriesHomeScreen", plain<SeriesHomeScreen>()},
        {"SearchScreen", plain<SearchScreen>()},
        {"LibraryScreen", plain<LibraryScreen>()},
        {"EpgScreen", plain<EpgScreen>()},
        {"SettingsScreen", plain<SettingsScreen>()},
        {"ProfileScreen", plain<ProfileScreen>()},
        {"PlaylistSettingsScreen", plain<PlaylistSettingsScreen>()},
        {"VodDetailScreen",
         [](const QVariantMap& args) {
             auto* screen = new VodDetailScreen;
             screen->setMovieId(idOf(args));
             return screen;
         }},
        {"SeriesDetailScreen",
         [](const QVariantMap& args) {
             auto* screen = new SeriesDetailScreen;
             screen->setSeriesId(idOf(args));
             return screen;
         }},
        {"BrowseScreen",
         [](const QVariantMap& args) {
             auto* screen = new BrowseScreen;
             screen->setBrowseArgs(BrowseArgs::fromVariantMap(args));
             return screen;
         }},
        {"PlayerScreen",
         [](const QVariantMap& args) {
             auto* screen = new PlayerScreen;
             screen->setPlayerArgs(PlayerArgs::fromVariantMap(args));
             return screen;
         }},
        {"MultiviewScreen",
         [](const QVariantMap& args) {
             auto* screen = new MultiviewScreen;
             // A route without a category hands over an empty string.
             screen->setCategory(args.value(QStringLiteral("category")).toString());
             return screen;
         }},
    };
    return table;
}

} // namespace

QObject* makeScreen(const QString& screenClass, const QVariantMap& args)
{
    const auto maker = makers().constFind(screenClass);
    // An unknown name ends here, since going on would dereference the end iterator.
    if (maker == makers().cend())
        return nullptr;
    Screen* screen = (*maker)(args);
    // "liveTvScreen": what the window tests look for.
    screen->setObjectName(screenClass.left(1).toLower() + screenClass.mid(1));
    // The makers pass the screen no parent, so its lifetime is left to whoever receives the
    // pointer.
    return screen;
}

} // namespace velmora
