#pragma once

#include "core/services/store_records.h"
#include "store_part.h"

#include <optional>

namespace velmora::store {

// The recordings, scheduled and made ("recordings").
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

} // namespace velmora::store
