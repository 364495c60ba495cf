#pragma once

#include "store_part.h"

#include <QString>
#include <optional>

namespace velmora {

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

namespace store {

class RecordingList
{
public:
    explicit RecordingList(Writer& writer) : m_writer(writer) {}

    void read(const Json& root, Reader& reader);
    void write(Json& root) const;

    const QList<Recording>& entries() const { return m_entries; }
    std::optional<Recording> find(const QString& id) const;
    // Adds it, or replaces the entry with its id; saves.
    void put(const Recording& recording);
    void remove(const QString& id);

private:
    Writer& m_writer;
    QList<Recording> m_entries;
};

} // namespace store

} // namespace velmora
