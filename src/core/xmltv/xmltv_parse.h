#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::xmltv {

// One programme as the parse hands it over: plain values only, so that it
// can cross from the background worker.
struct Row
{
    std::int64_t startMs;
    std::int64_t stopMs;
    std::string title;
    std::string description;
    bool operator==(const Row&) const = default;
};

using Guide = std::unordered_map<std::string, std::vector<Row>>;

// The load fails with this: an unreadable file, bad gzip data, or bytes that
// are not UTF-8.
class ParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An XMLTV time stamp ("20240131203000 +0100") in milliseconds since the
// epoch, or none.
std::optional<std::int64_t> xmltvTime(std::string_view text);

// Parses a guide file, plain or gzip-compressed, in chunks: memory stays flat
// whatever the file's size. Programmes that ended before `cutoffMs` are
// dropped; every channel's rows come sorted by start.
Guide parseXmltvFile(const std::string& path, std::int64_t cutoffMs);

// The same over bytes already in memory (plain XML).
Guide parseXmltvBuffer(std::string_view xml, std::int64_t cutoffMs);

} // namespace velmora::xmltv
