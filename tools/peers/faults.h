#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora::peers {

struct Fault
{
    enum class Type { Delay, Hang, Status, Empty, NotJson, WrongTypes, Truncate, Answer };
    Type type;
    int value = 0;    // milliseconds for Delay, the status for Status and Answer
    std::string body; // for Answer

    // Parses "delay:MS", "hang", "status:CODE", "empty", "notjson", "wrongtypes",
    // "truncate" (the full length announced, half the body sent, then closed).
    static std::optional<Fault> parse(const std::string& kind);
};

// Faults injected by path, optionally narrowed by one query condition
// ("/player_api.php?action=get_vod_streams").
class FaultTable
{
public:
    // Returns false when `kind` is not a fault.
    bool set(const std::string& pathSpec, const std::string& kind);
    // Answers requests for `pathSpec` with this status and body: for tests that
    // need one exact answer.
    void setAnswer(const std::string& pathSpec, int status, const std::string& body);
    void clear();
    std::optional<Fault> find(const std::string& path,
                              const std::multimap<std::string, std::string>& query) const;

private:
    void add(const std::string& pathSpec, const Fault& fault);

    struct Entry
    {
        std::string path, key, value;
        Fault fault;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Swaps numbers and strings and exchanges nested objects and arrays, for
// answers that must come back with the wrong types.
std::string withWrongTypes(const std::string& json);

} // namespace velmora::peers
