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

// A recording: one to come, one being written, one on disk, or one that
// could not be made. Kept in the store file under "recordings".
struct Recording
{
    enum class State { Scheduled, Recording, Done, Missed };

    QString id;
    // The account it was made on (XtreamSession's key): its stream needs that
    // account, and one account's list never shows another's recordings.
    QString account;
    QString channelId;
    QString channelName;
    QString logo; // a provider picture without the provider's server
    QString title;
    // When to begin and end, padding included (ms since 1970); an end of 0
    // records until stopped.
    qint64 startMs = 0;
    qint64 endMs = 0;
    // The start of the guide's programme it was scheduled for; 0 for one
    // recorded now. Padding overlaps the programmes either side: this, not
    // the stretch of time, tells which programme is set to record.
    qint64 programmeStartMs = 0;
    State state = State::Scheduled;
    // Why it was missed, or why it ended before its time.
    QString reason;
    QString file;
    // When the first packet was written, and how long it plays.
    qint64 recordedAtMs = 0;
    double seconds = 0;
    // Where the viewer stopped watching it; 0 for the start.
    qint64 positionSecs = 0;

    Json toJson() const;
    static Recording fromJson(const Json& json);
    bool operator==(const Recording&) const = default;
};

} // namespace velmora
