#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::peers {

struct PeersOptions
{
    std::string host = "127.0.0.1";
    int port = 0;        // 0: pick a free port
    std::string dataDir; // SQLite file and media cache; empty: the user's cache folder
    int titles = 120;    // movies; series are a third of it
    int categories = 0;  // movie and series categories each; 0: 12 and 8
    int channels = 0;    // live channels; 0: eight in each live category
    int guideDays = 3;   // days ahead the XMLTV guide covers; 0: no guide
    std::uint64_t seed = 1;
    std::vector<std::pair<std::string, std::string>> faults; // PATH, KIND
    bool media = true;        // generate media with ffmpeg (off for catalogue-only use)
    bool live720p = false;    // live channels at 1280x720 and 25 frames a second, as real ones
    std::string playlistFile; // served as /playlist/file.m3u; empty: none
    // The media are made by makeMedia() later, not before the server starts:
    // streams answer 503 until they are there.
    bool mediaLater = false;
    std::string mediaDir;      // where media are made and reused; empty: DATA/media
    int codeTtlSeconds = 600;  // phone sign-in and profile link codes
    int tokenTtlSeconds = 900; // backend access tokens
};

struct ParsedArgs
{
    std::optional<PeersOptions> options; // none: print `message` and exit
    std::string message;
    bool ok = true; // false: `message` is an error
};

ParsedArgs parsePeersArgs(const std::vector<std::string>& args);
std::string peersHelp();

// The folder used when no --data is given.
std::string defaultDataDir();

} // namespace velmora::peers
