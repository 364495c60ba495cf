#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

// A live channel.
struct Channel
{
    QString id;
    QString name;
    QString streamUrl;
    std::optional<QString> logoUrl;
    std::optional<QString> epgChannelId;
    bool tvArchive = false;
    int archiveDays = 0; // how many days the archive keeps; 0 when the provider does not say
    // How far the guide's times are moved for this channel (a playlist's
    // tvg-shift, for a guide written in another time zone).
    int guideShiftMinutes = 0;

    // Catch-up never reaches further back than this, whatever a panel claims.
    static constexpr int kMaxArchiveDays = 7;
    // The oldest moment the archive still holds at `now`; none without an
    // archive. An archive of unknown length is taken to reach the limit.
    std::optional<QDateTime> archiveStart(const QDateTime& now) const;

    // The backend's JSON form; throws FormatError on a wrong-typed field.
    static Channel fromJson(const Json& json);
    bool operator==(const Channel&) const = default;
};

// A channel as the provider's whole live list gives it, with its first
// category and its number there, as live TV numbers the category's rows.
struct ListedChannel
{
    Channel channel;
    QString categoryId;
    int number = 0;
};

// A category of live channels, movies or series.
struct Category
{
    QString id;
    QString name;

    // The backend's JSON form; throws FormatError on a wrong-typed field.
    static Category fromJson(const Json& json);
    bool operator==(const Category&) const = default;
};

// A movie or a series as rows, grids and detail pages show it.
struct ContentItem
{
    QString id;
    QString title;
    QString streamUrl; // empty for a series
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;
    std::optional<QString> plot;
    std::optional<double> rating;
    std::optional<int> year;
    std::optional<int> durationMins;
    std::optional<QStringList> genres;
    bool operator==(const ContentItem&) const = default;
};

struct Episode
{
    QString id;
    int episodeNum = 0;
    QString title;
    QString streamUrl;
    std::optional<QString> imageUrl;
    QString plot;
    std::optional<int> durationMins;
    bool operator==(const Episode&) const = default;
};

struct SeasonDetail
{
    int number = 0;
    QList<Episode> episodes;
    bool operator==(const SeasonDetail&) const = default;
};

struct SeriesDetail
{
    QString seriesId;
    QString title;
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;
    QString plot;
    std::optional<double> rating;
    std::optional<int> year;
    int seasonCount = 0;
    QList<SeasonDetail> seasons;
};

} // namespace velmora
