#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::m3u {

// What a programme of the archive is, in seconds since 1970 (UTC).
struct CatchupTimes
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t now = 0;
};

// The address that plays an ended programme of a playlist's channel, the way
// its catch-up attributes say: "default" (the source is the whole address),
// "append" (the source follows the stream's address), "shift" (utc and lutc
// added to the address's query), "flussonic" and "xc" (the archive address
// made from the stream's own). The source's placeholders are {utc},
// {utcend}, {start}, {end}, {duration}, {offset}, {lutc}, {timestamp},
// ${start}, ${end}, ${duration}, ${timestamp} (seconds; {duration:60} and
// {offset:60} divide), and {Y}{m}{d}{H}{M}{S} of the start in UTC. Empty
// when the mode makes no address (unknown, or no source where one is needed).
std::string catchupUrl(std::string_view mode, std::string_view source, std::string_view streamUrl,
                       const CatchupTimes& times);

// The source with its placeholders filled in.
std::string fillCatchupSource(std::string_view source, const CatchupTimes& times);

// Whether catchupUrl makes addresses for this mode and source: a mode it
// knows, with a source where the mode needs one.
bool makesCatchupUrl(std::string_view mode, std::string_view source);

} // namespace velmora::m3u
