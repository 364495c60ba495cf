/*
 * Keeps the recordings in memory, looked up by a linear scan for the id, and has the store written
 * after each change made here.
 */
#include "recordings.h"

namespace velmora::store {

void RecordingList::read(const Json& root, Reader& reader)
{
    // A value that is not a list throws before the assignment, so m_entries stays as it was.
    reader.key(root, "recordings", [&](const Json& v) { m_entries = reader.list<Recording>(v); });
}

void RecordingList::write(Json& root) const
{
    root["recordings"] = listToJson(m_entries);
}

std::optional<Recording> RecordingList::find(const QString& id) const
{
    for (const Recording& entry : m_entries) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

void RecordingList::put(const Recording& recording)
{
    for (Recording& entry : m_entries) {
        if (entry.id == recording.id) {
            entry = recording;
            m_writer.save();
            return;
        }
    }
    m_entries.append(recording);
    m_writer.save();
}

void RecordingList::remove(const QString& id)
{
    // An unknown id changes nothing, so no write is spent on it.
    if (m_entries.removeIf([&](const Recording& entry) { return entry.id == id; }) > 0)
        m_writer.save();
}

} // namespace velmora::store
