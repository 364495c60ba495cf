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
    enum class Type {
        Delay,
        Hang,
        Status,
        Empty,
        NotJson,
        WrongTypes,
        Truncate,
        Answer,
        Drop,
        Stall,
        Refuse,
        GzipBomb,
        Endless
    };
    Type type;
    // Milliseconds for Delay, the status for Status and Answer, seconds of
    // media for Drop and Stall, the number of opens for Refuse, megabytes once
    // inflated for GzipBomb.
    int value = 0;
    std::string body; // for Answer

    // Parses "delay:MS", "hang", "status:CODE", "empty", "notjson", "wrongtypes",
    // "truncate" (the full length announced, half the body sent, then closed),
    // and for streams "drop:SECONDS" (every connection cut after that much of
    // the media), "stall:SECONDS" (after that much of the media every
    // connection stays open and sends nothing more) and "refuse:K" (the next K opens answered 403,
    // then served); hostile answers: "gzipbomb:MB" (a small gzip answer that inflates to MB
    // megabytes of blanks) and "endless" (a PNG signature, then bytes until
    // the client gives up).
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
    // The fault for a request; with `count`, a Refuse fault counts the
    // request against its K (once per request: where it is answered).
    std::optional<Fault> find(const std::string& path,
                              const std::multimap<std::string, std::string>& query,
                              bool count = false);
    // Where a stream at `path` is cut, in seconds of media; counts nothing.
    std::optional<int> dropAfter(const std::string& path) const;
    // A Drop or Stall fault on a stream's path.
    std::optional<Fault> mediaFault(const std::string& path) const;

private:
    void add(const std::string& pathSpec, const Fault& fault);

    struct Entry
    {
        std::string path, key, value;
        Fault fault;
        int remaining = -1; // uses left of a Refuse fault; -1 for the others
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Swaps numbers and strings and exchanges nested objects and arrays, for
// answers that must come back with the wrong types.
std::string withWrongTypes(const std::string& json);

} // namespace velmora::peers
