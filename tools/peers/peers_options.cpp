/*
 * Turns command-line words into a PeersOptions, with the help text and the default data folder
 * that belong to it. parsePeersArgs reads the words once from left to right and stops at the first
 * one it cannot accept. Whole-number options go through the table in boundedOption, the others
 * through branches of their own. The data folder is filled in last, once it is known that none was
 * given. Nothing is kept between calls.
 */
#include "peers_options.h"

#include <cstdlib>
#include <filesystem>

namespace velmora::peers {

std::string peersHelp()
{
    // The bounds and defaults here are written by hand, so a change to the table in boundedOption
    // or to PeersOptions has to be repeated in this text. A closing parenthesis directly followed
    // by a double quote would end the raw string.
    return R"(velmora-peers: stand-in servers for Velmora TV on one address.

Serves the provider's Xtream Codes API and streams, the XMLTV guide, the
product backend under /v1 (server list, phone sign-in, cloud profiles), the
metadata catalogue and the subtitle add-on.

Options:
  --host HOST        address to listen on (default 127.0.0.1)
  --port PORT        port to listen on; 0 picks a free port and prints it (default 0)
  --data DIR         folder for the SQLite file and the generated media
                     (default: $XDG_CACHE_HOME/velmora-peers or ~/.cache/velmora-peers)
  --titles N         catalogue size: N movies and N/3 series, 1 to 300000 (default 120)
  --categories N     movie and series categories, 1 to 400 each (default 12 and 8);
                     above 12, one movie category holds about a fiftieth of the titles
  --channels N       live channels, 12 to 20000, half of them in the first live
                     category and the rest spread over the others (default 56)
  --guide-days D     days ahead the XMLTV guide covers, from a day ago, 0 to 14;
                     0 serves no guide, so live TV asks the panel per channel
                     (default 3). A week for 1,600 channels is about 100 MB.
                     The last channel's programmes last 2 to 4 minutes (for
                     trying scheduled recordings).
  --seed S           seed of the generated catalogue; the same seed gives the same catalogue
  --fault PATH=KIND  answer requests for PATH with a fault; repeatable. PATH may carry
                     one query condition, e.g. /player_api.php?action=get_vod_streams.
                     KIND is one of:
                       delay:MS     answer normally after MS milliseconds
                       hang         never answer
                       status:CODE  answer with that HTTP status
                       empty        answer 200 with an empty body
                       notjson      answer 200 with a body that is not JSON
                       wrongtypes   the normal answer with numbers and strings swapped
                                    and nested objects and arrays exchanged
                       truncate     announce the whole length, send half the body, close
                       drop:SECONDS a stream cut after SECONDS of its media, every time
                       stall:SECONDS a movie or episode that stops sending after SECONDS
                                    of its media and keeps the connection open
                       refuse:K     the next K requests answered 403, then served
                       gzipbomb:MB  a small gzip answer that inflates to MB megabytes
                       endless      a PNG signature, then bytes until the client stops
  --no-media         do not generate media (stream URLs then answer 404)
  --live-720p        live channels at 1280x720, 25 frames a second (default: a
                     small 320x180 picture at 15, which tests decode cheaply)
  --playlist-file F  serve the playlist file F as /playlist/file.m3u (benchmarks)
  --help             show this text

Demo accounts: user "demo", password "demo" (active, 9 streams at once);
"duo"/"duo" (active, 2 streams); "banned"/"banned" and "expired"/"expired" for
the error paths; "viewer"/"Zq8vT3xK" (active, with a password no other text
contains).
)";
}

// Builds a path without creating anything; the PeersServer constructor makes the folder. The
// user's cache variable wins over the home folder, and the temporary folder serves when neither is
// set.
std::string defaultDataDir()
{
    // A variable that is set but empty counts as unset, otherwise the path would become
    // "/velmora-peers" at the root.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::string(cache) + "/velmora-peers";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/velmora-peers";
    return (std::filesystem::temp_directory_path() / "velmora-peers").string();
}

namespace {
// Reads a whole decimal number, with leading blanks and a sign allowed as strtoll does: "-3" gives
// -3, "12x" and "0x10" give nothing. A value too large for long long comes back as the nearest
// limit, which the bounded options then refuse.
std::optional<long long> toInteger(const std::string& text)
{
    // strtoll reads an empty text as 0 and leaves `end` on the terminator, so without this check
    // an empty port would pass as port 0.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0')
        return std::nullopt;
    return value;
}

// The options that take a whole number within bounds.
struct BoundedOption
{
    const char* name;
    // A pointer to member, so that one branch of the parser can write whichever int field the
    // table names.
    int PeersOptions::*field;
    long long low, high;
};

// Matches the whole name; nullptr tells the parser to try its other options. The result points
// into a static table and stays valid after the return.
const BoundedOption* boundedOption(const std::string& arg)
{
    // Both bounds are inclusive, and each high bound must fit an int because the parser narrows
    // the value. Categories and channels default to 0 in PeersOptions, but that value is refused
    // here: leaving the option out is how the command line asks for the default.
    static constexpr BoundedOption kOptions[] = {
        {"--port", &PeersOptions::port, 0, 65535},
        {"--titles", &PeersOptions::titles, 1, 300000},
        {"--categories", &PeersOptions::categories, 1, 400},
        {"--channels", &PeersOptions::channels, 12, 20000},
        {"--guide-days", &PeersOptions::guideDays, 0, 14},
    };
    for (const BoundedOption& option : kOptions)
        if (arg == option.name)
            return &option;
    return nullptr;
}
} // namespace

// A repeated option overwrites the earlier value, except --fault, which adds to a list. Help ends
// the parsing at once, so mistakes after it go unreported while a mistake before it wins.
ParsedArgs parsePeersArgs(const std::vector<std::string>& args)
{
    PeersOptions options;
    // Help also returns without options, so `ok` is what tells an error from a requested text.
    auto fail = [](std::string message) {
        return ParsedArgs{std::nullopt, std::move(message), false};
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            return ParsedArgs{std::nullopt, peersHelp(), true};
        if (arg == "--no-media") {
            options.media = false;
            continue;
        }
        if (arg == "--live-720p") {
            options.live720p = true;
            continue;
        }
        // The flags without a value have been dealt with above; whatever gets here takes the next
        // word, which must exist before it is read.
        if (i + 1 >= args.size())
            return fail("option " + arg + " needs a value (see --help)");
        // Stepping `i` here keeps the value from being read as an option in the next round. The
        // word is taken as it stands, even if it begins with dashes.
        const std::string& value = args[++i];
        if (const BoundedOption* bounded = boundedOption(arg)) {
            const auto number = toInteger(value);
            // Compared as long long, before the cast: 4294967297 would otherwise wrap to 1 in a
            // 32-bit int and pass as a port.
            if (!number || *number < bounded->low || *number > bounded->high)
                return fail(arg + " must be a number from " + std::to_string(bounded->low) +
                            " to " + std::to_string(bounded->high));
            options.*(bounded->field) = int(*number);
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--playlist-file") {
            options.playlistFile = value;
        } else if (arg == "--seed") {
            const auto seed = toInteger(value);
            if (!seed)
                return fail("--seed must be a number");
            // A negative seed wraps around, so -1 becomes 18446744073709551615.
            options.seed = std::uint64_t(*seed);
        } else if (arg == "--fault") {
            const auto eq = value.rfind('='); // a path may carry "?key=value"
            if (eq == std::string::npos || eq == 0)
                return fail("--fault takes PATH=KIND");
            // "/a?b=c=status:500" splits into "/a?b=c" and "status:500". The kind is not checked
            // here; the PeersServer constructor throws when the fault table refuses it.
            options.faults.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else {
            return fail("unknown option " + arg + " (see --help)");
        }
    }
    // Also covers --data with an empty value.
    if (options.dataDir.empty())
        options.dataDir = defaultDataDir();
    return ParsedArgs{options, {}, true};
}

} // namespace velmora::peers
