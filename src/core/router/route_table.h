#pragma once

#include "core/services/content_kind.h"

#include <QList>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>
#include <optional>

namespace velmora {

// One row of the application's route table. Paths are matched exactly;
// a ":name" segment takes one path segment as a parameter.
struct RouteDef
{
    QString pattern;
    bool inShell = false;
    QString screenClass; // the screen the route makes, e.g. "LiveTvScreen"
    // Its view, from the root of the QML module; empty while the screen is
    // not built yet (a placeholder page shows the route's name).
    QString view;
};

// The views of the pages that no route names.
inline const QString kShellView = QStringLiteral("core/router/ShellView.qml");
inline const QString kNotFoundView = QStringLiteral("core/router/NotFoundPage.qml");
inline const QString kPlaceholderView = QStringLiteral("core/router/PlaceholderPage.qml");

// The full table, in the order the router tries it.
const QList<RouteDef>& routeTable();

// A location resolved against the table: which route, and its arguments.
struct RouteMatch
{
    const RouteDef* route = nullptr;
    QString location; // as navigated to, with its query string
    QString path;     // the matched location without the query string
    QVariantMap args; // the screen's arguments (path parameters or parsed query)
};

std::optional<RouteMatch> matchRoute(const QString& location);

// The sign-in guard: where a navigation to `path` must go instead, if anywhere.
std::optional<QString> guardRedirect(const QString& path, bool isLoggedIn);

// Arguments of "/player": the contract between every screen that plays
// something and the player.
struct PlayerArgs
{
    QString url;
    QString title;
    PlaybackKind type = PlaybackKind::Live;
    std::optional<QString> contentId;
    std::optional<QString> poster;
    std::optional<QString> key;
    std::optional<QString> ctitle;
    std::optional<QString> sub;
    std::optional<int> season;
    std::optional<int> episode;

    static PlayerArgs fromQuery(const QUrlQuery& query);
    QVariantMap toVariantMap() const; // absent values are left out
    static PlayerArgs fromVariantMap(const QVariantMap& map);
    // "/player?url=…" with the parameters in their fixed order, each value
    // percent-encoded, absent ones left out.
    QString toLocation() const;
};

// The detail page of a title: "/series/ID" for a series, else "/movies/ID",
// the id percent-encoded.
QString contentDetailLocation(ContentKind kind, const QString& id);

// Arguments of "/browse".
struct BrowseArgs
{
    ContentKind type = ContentKind::Movie; // movies or series
    QString catId;
    QString title = QStringLiteral("Browse");

    static BrowseArgs fromQuery(const QUrlQuery& query);
    QVariantMap toVariantMap() const;
    static BrowseArgs fromVariantMap(const QVariantMap& map);
    // "/browse?type=…&catId=…&title=…", each value percent-encoded.
    QString toLocation() const;
};

// A whole decimal number with an optional sign, nothing else.
std::optional<int> parseDecimalInt(const QString& text);

} // namespace velmora
