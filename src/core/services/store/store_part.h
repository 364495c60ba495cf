#pragma once

#include "core/json/json.h"

#include <QList>
#include <stdexcept>

namespace velmora::store {

// What a part of the store calls after it changed something: `save` writes
// the store file; `changed` writes it and then tells those who follow that
// part (the library rebuilds, the cloud profile uploads): a progress save
// every few seconds of playback must not wake the settings.
class Writer
{
public:
    enum class Part { Library, Progress, Accounts, Locks };

    virtual void save() = 0;
    virtual void changed(Part part) = 0;

protected:
    ~Writer() = default;
};

// Reading what the store file holds, entry by entry: a broken entry is
// skipped and the file is marked damaged (it is kept aside before the next
// write); a key of the wrong shape throws, and keeps its default.
class Reader
{
public:
    bool damaged = false;

    template <typename T> QList<T> list(const Json& json)
    {
        if (!json.is_array())
            throw std::runtime_error("not a list");
        QList<T> entries;
        for (const Json& element : json) {
            try {
                entries.append(T::fromJson(element));
            } catch (const std::exception&) {
                damaged = true;
            }
        }
        return entries;
    }

    // Reads one key of the file with `read`, when the key is there. A key
    // that cannot be read keeps its default; the later keys still load.
    template <typename Read> void key(const Json& root, const char* name, Read&& read)
    {
        if (!root.is_object() || !root.contains(name) || root.at(name).is_null())
            return;
        try {
            read(root.at(name));
        } catch (const std::exception&) {
            damaged = true;
        }
    }

    static const Json& object(const Json& json)
    {
        if (!json.is_object())
            throw std::runtime_error("not an object");
        return json;
    }
};

// For data from elsewhere (the cloud library) that may be of any shape: the
// readable entries, or none.
template <typename T> QList<T> readableEntries(const Json& json)
{
    Reader reader;
    try {
        return reader.list<T>(json);
    } catch (const std::exception&) {
        return {};
    }
}

Json listToJson(const auto& list)
{
    Json array = Json::array();
    for (const auto& entry : list)
        array.push_back(entry.toJson());
    return array;
}

} // namespace velmora::store
