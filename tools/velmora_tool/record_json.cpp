/*
 * Turns the product's records into JSON objects, one toJson overload per record type, which the
 * map command picks by the type of the record it has read. The overloads share two helpers: one
 * writes plain text, the other writes a value that may be absent. Absent values become null
 * instead of being left out, so records of one type have the same keys and two outputs can be
 * compared field by field.
 */
#include "record_json.h"

namespace velmora::tool {

namespace {

// Goes through UTF-8, the form in which Json holds strings. A null QString comes out as "", never
// as null.
Json text(const QString& value)
{
    return value.toStdString();
}

// The type decides the form. The branches are if constexpr because the last one, which hands the
// value to Json as it is, need not compile for Qt types. Dates are turned to UTC first, so 12:00
// at +02:00 prints as 10:00 with a Z.
template <typename T> Json optional(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return text(*value);
    else if constexpr (std::is_same_v<T, QStringList>) {
        // An array from the start, so a list that is present but empty prints [] and stays
        // distinct from an absent one, which is null.
        Json list = Json::array();
        for (const QString& entry : *value)
            list.push_back(text(entry));
        return list;
    } else if constexpr (std::is_same_v<T, QDateTime>)
        return text(value->toUTC().toString(Qt::ISODate));
    else
        return *value;
}

} // namespace

Json toJson(const Category& category)
{
    // Json makes an object of a braced list only when each element is a pair that begins with a
    // string; one malformed pair would turn the whole record into an array.
    return Json{{"id", text(category.id)}, {"name", text(category.name)}};
}

Json toJson(const Channel& channel)
{
    return Json{{"id", text(channel.id)},
                {"name", text(channel.name)},
                {"streamUrl", text(channel.streamUrl)},
                {"logoUrl", optional(channel.logoUrl)},
                {"epgChannelId", optional(channel.epgChannelId)},
                {"tvArchive", channel.tvArchive},
                {"archiveDays", channel.archiveDays}};
}

Json toJson(const ContentItem& item)
{
    return Json{{"id", text(item.id)},
                {"title", text(item.title)},
                {"streamUrl", text(item.streamUrl)},
                {"posterUrl", optional(item.posterUrl)},
                {"backdropUrl", optional(item.backdropUrl)},
                {"plot", optional(item.plot)},
                {"rating", optional(item.rating)},
                {"year", optional(item.year)},
                {"durationMins", optional(item.durationMins)},
                {"genres", optional(item.genres)}};
}

Json toJson(const SeriesDetail& detail)
{
    // Built from the inside out: episodes, then seasons, then the series. A season without
    // episodes is still listed, with an empty array.
    Json seasons = Json::array();
    for (const SeasonDetail& season : detail.seasons) {
        Json episodes = Json::array();
        for (const Episode& episode : season.episodes)
            episodes.push_back(Json{{"id", text(episode.id)},
                                    {"episodeNum", episode.episodeNum},
                                    {"title", text(episode.title)},
                                    {"streamUrl", text(episode.streamUrl)},
                                    {"imageUrl", optional(episode.imageUrl)},
                                    {"plot", text(episode.plot)},
                                    {"durationMins", optional(episode.durationMins)}});
        seasons.push_back(Json{{"number", season.number}, {"episodes", episodes}});
    }
    // seasonCount is the record's own figure and is not counted from seasons, so the two can
    // differ in the output.
    return Json{{"seriesId", text(detail.seriesId)},
                {"title", text(detail.title)},
                {"posterUrl", optional(detail.posterUrl)},
                {"backdropUrl", optional(detail.backdropUrl)},
                {"plot", text(detail.plot)},
                {"rating", optional(detail.rating)},
                {"year", optional(detail.year)},
                {"seasonCount", detail.seasonCount},
                {"seasons", seasons}};
}

Json toJson(const EpgEntry& entry)
{
    // The explicit std::optional<QDateTime> lets the helper deduce its type and take the date
    // branch.
    return Json{{"title", text(entry.title)},
                {"description", text(entry.description)},
                {"start", optional(std::optional<QDateTime>(entry.start))},
                {"stop", optional(std::optional<QDateTime>(entry.stop))}};
}

Json toJson(const xtream::AccountFacts& account)
{
    return Json{{"signedIn", account.signedIn},
                {"status", text(account.status)},
                {"expiresAt", optional(account.expiresAt)},
                {"maxConnections", optional(account.maxConnections)},
                {"activeConnections", optional(account.activeConnections)},
                {"isTrial", account.isTrial}};
}

} // namespace velmora::tool
