#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::m3u {

// What an entry of a playlist is: Xtream-style addresses ("/live/",
// "/movie/", "/series/") say; otherwise the address of a video file makes a
// movie, or an episode when its name reads "Show S01 E02"; anything else is live.
enum class Kind { Live, Movie, Series };

// One entry as the playlist writes it; a value the playlist leaves out is none.
struct Entry
{
    std::string name;
    std::string url; // without the "|User-Agent=…" suffix, which is read apart
    Kind kind = Kind::Live;
    std::optional<std::string> group; // the first of `groups`, else #EXTGRP
    std::vector<std::string> groups;  // group-title split at ";"
    std::optional<std::string> tvgId, tvgName, logo, chno, tvgShift;
    std::optional<std::string> catchup, catchupDays, catchupSource; // or the header's
    std::optional<std::string> userAgent, referrer;
    bool radio = false;
    // An episode's series, season and number.
    std::optional<std::string> series;
    std::optional<int> season, episode;
};

struct Playlist
{
    // The guides the header names (url-tvg, x-tvg-url; comma-separated), in order.
    std::vector<std::string> guideUrls;
    std::vector<Entry> entries;
    // Entries left out: an #EXTINF with no address after it, or one past the bounds.
    size_t skipped = 0;
};

// The text is no playlist at all.
class NotAPlaylist : public std::runtime_error
{
public:
    NotAPlaylist() : std::runtime_error("This is not an M3U playlist") {}
};

// Past these an entry is skipped (a line) or cut at a whole character (a name).
constexpr size_t kMaxLineBytes = 256 * 1024;
constexpr size_t kMaxNameBytes = 4 * 1024;

// Reads a playlist as users' playlists are written: a byte order mark, CRLF,
// blank lines and trailing spaces are allowed, the #EXTM3U header may be
// missing (a text with neither it nor an #EXTINF is no playlist).
class Parser
{
public:
    // Any piece of the text; lines may run across pieces.
    void feed(std::string_view piece);
    // The playlist, once every piece was fed; throws NotAPlaylist.
    Playlist finish();

private:
    void line(std::string_view text);
    void header(std::string_view attributes);
    void info(std::string_view rest);
    void address(std::string_view text);
    void option(std::string_view text);

    Playlist m_playlist;
    std::string m_carry; // an unfinished line
    bool m_first = true;
    bool m_overlong = false; // the line being carried is past the bound: dropped
    bool m_sawHeader = false, m_sawInfo = false;
    std::optional<Entry> m_pending; // an #EXTINF waiting for its address
    std::optional<std::string> m_nextGroup, m_nextAgent, m_nextReferrer;
    // The header's defaults for every entry.
    std::optional<std::string> m_shift, m_catchup, m_catchupDays, m_catchupSource;
};

Playlist parse(std::string_view text);
// Reads the file a megabyte at a time; throws NotAPlaylist, or
// std::runtime_error when the file cannot be read.
Playlist parseFile(const std::string& path);

// "live", "movie" or "series".
const char* kindText(Kind kind);

} // namespace velmora::m3u
