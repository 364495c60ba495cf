#pragma once

#include "content_kind.h"
#include "core/json/json.h"

#include <QString>
#include <optional>

namespace velmora {

// An entry of favourites, recent channels and collections.
struct StoredItem
{
    QString id;
    ContentKind kind = ContentKind::Movie;
    QString name;
    std::optional<QString> imageUrl;

    Json toJson() const;
    // Throws FormatError when the entry is not an object of the right shape.
    static StoredItem fromJson(const Json& json);
    bool operator==(const StoredItem&) const = default;
};

// A continue-watching entry.
struct WatchProgress
{
    QString key;
    ContentKind kind = ContentKind::Movie; // a movie or a series
    QString title;
    QString subtitle;
    QString contentId;
    std::optional<QString> imageUrl;
    std::optional<QString> streamUrl;
    qint64 positionSecs = 0;
    qint64 durationSecs = 0;
    qint64 updatedAt = 0;

    // How much has been watched, 0 to 1.
    double fraction() const;

    Json toJson() const;
    static WatchProgress fromJson(const Json& json);
    bool operator==(const WatchProgress&) const = default;
};

struct Reminder
{
    QString channelId;
    QString channelName;
    QString title;
    qint64 startMs = 0;

    Json toJson() const;
    static Reminder fromJson(const Json& json);
    bool operator==(const Reminder&) const = default;
};

} // namespace velmora
