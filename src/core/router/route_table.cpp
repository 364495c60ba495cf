/*
 * Resolves a location such as "/movies/12" to a row of a fixed table plus the arguments for its
 * screen, and builds such locations for the player, browse and detail pages. matchRoute() cuts off
 * the query, tries the rows in order and, for a few paths, takes the arguments from the query
 * instead of from path segments. PlayerArgs and BrowseArgs carry the same values between query
 * text, typed fields and a QVariantMap, so a key renamed in one conversion must be renamed in the
 * others.
 */
#include "route_table.h"

#include "core/json/text_form.h"

#include <QUrl>

namespace velmora {

const QList<RouteDef>& routeTable()
{
    // Built once and kept until the program ends: each RouteMatch points at a row in here, so rows
    // must neither move nor be copied into a temporary.
    static const QList<RouteDef> table = {
        {"/login", false, "LoginScreen", "features/auth/screens/LoginView.qml"},
        {"/loading", false, "LoadingScreen", "features/auth/screens/LoadingView.qml"},
        {"/live", true, "LiveTvScreen", "features/live_tv/screens/LiveTvView.qml"},
        {"/movies", true, "VodHomeScreen", "features/movies/screens/VodHomeView.qml"},
        {"/movies/:id", true, "VodDetailScreen", "features/movies/screens/VodDetailView.qml"},
        {"/series", true, "SeriesHomeScreen", "features/series/screens/SeriesHomeView.qml"},
        {"/series/:id", true, "SeriesDetailScreen", "features/series/screens/SeriesDetailView.qml"},
        {"/search", true, "SearchScreen", "features/search/screens/SearchView.qml"},
        {"/library", true, "LibraryScreen", "features/library/screens/LibraryView.qml"},
        {"/epg", true, "EpgScreen", "features/epg/screens/EpgView.qml"},
        {"/settings", true, "SettingsScreen", "features/settings/screens/SettingsView.qml"},
        {"/player", false, "PlayerScreen", "features/player/screens/PlayerView.qml"},
        {"/multiview", false, "MultiviewScreen", "features/multiview/screens/MultiviewView.qml"},
        {"/profiles", false, "ProfileScreen", "features/settings/screens/ProfileView.qml"},
        {"/playlist-settings", false, "PlaylistSettingsScreen",
         "features/settings/screens/PlaylistSettingsView.qml"},
        {"/browse", false, "BrowseScreen", "features/movies/screens/BrowseView.qml"},
    };
    return table;
}

namespace {

// Matches `path` against `pattern` segment by segment; fills path parameters.
bool matchPattern(const QString& pattern, const QString& path, QVariantMap& params)
{
    // Empty parts are kept, so "/movies/12" splits into "", "movies" and "12". "/movies/" also has
    // three parts: it misses "/movies" by its count and "/movies/:id" by its empty last segment.
    const QStringList want = pattern.split(u'/');
    const QStringList have = path.split(u'/');
    if (want.size() != have.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(u':')) {
            if (have[i].isEmpty())
                return false;
            // Decoded only after the split, so an id sent as "a%2Fb" counts as one segment and
            // arrives as "a/b". mid(1) drops the colon from the parameter's name.
            params.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    return true;
}

std::optional<QString> optionalItem(const QUrlQuery& query, const QString& key)
{
    // Tells an absent key from an empty one: "key=" gives an empty string, no "key" at all gives
    // nullopt.
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// The fallback stands in only for an absent key; "title=" yields an empty title.
QString itemOr(const QUrlQuery& query, const QString& key, const QString& fallback)
{
    return optionalItem(query, key).value_or(fallback);
}

} // namespace

std::optional<RouteMatch> matchRoute(const QString& location)
{
    // Only the first "?" separates, so a later one stays in the query. For "/browse?type=series" q
    // is 7, the path is "/browse" and the query starts at index 8.
    const qsizetype q = location.indexOf(u'?');
    const QString path = q < 0 ? location : location.left(q);
    const QUrlQuery query(q < 0 ? QString() : location.mid(q + 1));

    // The first matching row wins. A literal path such as "/movies/new" would have to be listed
    // before "/movies/:id", which would otherwise take "new" as an id.
    for (const RouteDef& route : routeTable()) {
        // Fresh for each row, because matchPattern() may have inserted parameters before it finds
        // a mismatch.
        QVariantMap params;
        if (!matchPattern(route.pattern, path, params))
            continue;
        RouteMatch match{&route, location, path, params};
        // These patterns have no ":name" segment, so replacing args loses nothing. "/multiview"
        // without a category keeps its empty map.
        if (route.pattern == u"/player")
            match.args = PlayerArgs::fromQuery(query).toVariantMap();
        else if (route.pattern == u"/browse")
            match.args = BrowseArgs::fromQuery(query).toVariantMap();
        else if (route.pattern == u"/multiview" && query.hasQueryItem(QStringLiteral("category")))
            match.args = {{QStringLiteral("category"),
                           query.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded)}};
        return match;
    }
    return std::nullopt;
}

// Expects the path without its query, since the comparison is exact. A signed-out user already on
// "/login" gets nullopt, which keeps the redirect from repeating itself.
std::optional<QString> guardRedirect(const QString& path, bool isLoggedIn)
{
    if (isLoggedIn && path == u"/login")
        return QStringLiteral("/loading");
    if (!isLoggedIn && path != u"/login")
        return QStringLiteral("/login");
    return std::nullopt;
}

std::optional<int> parseDecimalInt(const QString& text)
{
    const auto value = parseInteger(text);
    // Checked before the cast, so 2147483648 gives nullopt rather than a wrapped negative number.
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

PlayerArgs PlayerArgs::fromQuery(const QUrlQuery& query)
{
    PlayerArgs args;
    args.url = itemOr(query, "url", QString());
    args.title = itemOr(query, "title", QString());
    // An absent type is read as "live"; text that playbackFromText() does not know leaves the
    // field's default, Live.
    args.type = playbackFromText(itemOr(query, "type", "live")).value_or(args.type);
    args.contentId = optionalItem(query, "contentId");
    args.poster = optionalItem(query, "poster");
    args.key = optionalItem(query, "key");
    args.ctitle = optionalItem(query, "ctitle");
    args.sub = optionalItem(query, "sub");
    // A season that is no number ends up as nullopt, just like an absent one, and does not stop
    // the match.
    if (auto season = optionalItem(query, "season"))
        args.season = parseDecimalInt(*season);
    if (auto episode = optionalItem(query, "episode"))
        args.episode = parseDecimalInt(*episode);
    return args;
}

QVariantMap PlayerArgs::toVariantMap() const
{
    QVariantMap map{{"url", url}, {"title", title}, {"type", playbackText(type)}};
    // Generic, so that it takes optional text and optional numbers alike; season and episode stay
    // integers in the map. An optional holding an empty string is still inserted.
    const auto put = [&map](const char* key, const auto& value) {
        if (value)
            map.insert(QString::fromLatin1(key), *value);
    };
    put("contentId", contentId);
    put("poster", poster);
    put("key", key);
    put("ctitle", ctitle);
    put("sub", sub);
    put("season", season);
    put("episode", episode);
    return map;
}

PlayerArgs PlayerArgs::fromVariantMap(const QVariantMap& map)
{
    PlayerArgs args;
    args.url = map.value("url").toString();
    args.title = map.value("title").toString();
    args.type = playbackFromText(map.value("type").toString()).value_or(args.type);
    // isValid() is false only when the key is missing or its value is unset, so an empty string
    // survives the round trip through toVariantMap().
    const auto text = [&map](const char* key) -> std::optional<QString> {
        const QVariant value = map.value(QString::fromLatin1(key));
        return value.isValid() ? std::optional(value.toString()) : std::nullopt;
    };
    // toInt() reports failure for a missing key as well as for text that is no number; without the
    // flag both would become season 0.
    const auto number = [&map](const char* key) -> std::optional<int> {
        bool ok = false;
        const int value = map.value(QString::fromLatin1(key)).toInt(&ok);
        return ok ? std::optional(value) : std::nullopt;
    };
    args.contentId = text("contentId");
    args.poster = text("poster");
    args.key = text("key");
    args.ctitle = text("ctitle");
    args.sub = text("sub");
    args.season = number("season");
    args.episode = number("episode");
    return args;
}

QString PlayerArgs::toLocation() const
{
    QStringList items;
    // Encoding each value keeps its "&" and "=" from splitting the query: "a&b" is written as
    // "a%26b". The result is plain ASCII, so fromLatin1() loses nothing.
    const auto put = [&items](const char* key, const std::optional<QString>& value) {
        if (value)
            items.append(QString::fromLatin1(key) + u'=' +
                         QString::fromLatin1(QUrl::toPercentEncoding(*value)));
    };
    const auto number = [](const std::optional<int>& value) {
        return value ? std::optional(QString::number(*value)) : std::nullopt;
    };
    put("url", url);
    put("title", title);
    put("type", playbackText(type));
    put("contentId", contentId);
    put("poster", poster);
    put("key", key);
    put("ctitle", ctitle);
    put("sub", sub);
    put("season", number(season));
    put("episode", number(episode));
    return QStringLiteral("/player?") + items.join(u'&');
}

// Encoding turns a "/" in the id into "%2F", so the id stays the single segment that "/series/:id"
// or "/movies/:id" expects and matchPattern() decodes.
QString contentDetailLocation(ContentKind kind, const QString& id)
{
    return (kind == ContentKind::Series ? QStringLiteral("/series/") : QStringLiteral("/movies/")) +
           QString::fromLatin1(QUrl::toPercentEncoding(id));
}

namespace {

// A browse page lists movies unless it is told series.
ContentKind browsedKind(const QString& text)
{
    return kindFromText(text) == ContentKind::Series ? ContentKind::Series : ContentKind::Movie;
}

} // namespace

BrowseArgs BrowseArgs::fromQuery(const QUrlQuery& query)
{
    BrowseArgs args;
    args.type = browsedKind(itemOr(query, "type", QString()));
    // The field's own default is passed as the fallback, so a location without a title shows
    // "Browse".
    args.catId = itemOr(query, "catId", args.catId);
    args.title = itemOr(query, "title", args.title);
    return args;
}

QVariantMap BrowseArgs::toVariantMap() const
{
    return {{"type", kindText(type)}, {"catId", catId}, {"title", title}};
}

QString BrowseArgs::toLocation() const
{
    const auto encoded = [](const QString& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    return QStringLiteral("/browse?type=") + encoded(kindText(type)) + QStringLiteral("&catId=") +
           encoded(catId) + QStringLiteral("&title=") + encoded(title);
}

BrowseArgs BrowseArgs::fromVariantMap(const QVariantMap& map)
{
    BrowseArgs args;
    args.type = browsedKind(map.value(QStringLiteral("type")).toString());
    // The default applies only when the key is missing; a kept empty string stays empty.
    args.catId = map.value(QStringLiteral("catId"), args.catId).toString();
    args.title = map.value(QStringLiteral("title"), args.title).toString();
    return args;
}

} // namespace velmora
