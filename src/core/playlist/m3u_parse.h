#pragma once

#include <cstddef>
#include <cstdint>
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

// Where a value lies in its playlist's text; empty for a value the playlist
// leaves out.
struct Span
{
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

// One entry as the playlist writes it. Its texts live in the playlist's
// text: an entry is a few dozen bytes, whatever its values.
struct Entry
{
    Span name;
    Span url;    // without the "|User-Agent=…" suffix, which is read apart
    Span group;  // the first of the groups, else #EXTGRP
    Span groups; // group-title's groups, each ended by a NUL
    Span tvgId, tvgName, logo, chno, tvgShift;
    Span catchup, catchupDays, catchupSource; // or the header's
    Span userAgent, referrer;
    Span series;                            // an episode's series
    std::int32_t season = -1, episode = -1; // an episode's; -1: none
    Kind kind = Kind::Live;
    bool radio = false;
};

struct Playlist
{
    // The guides the header names (url-tvg, x-tvg-url; comma-separated), in order.
    std::vector<std::string> guideUrls;
    std::vector<Entry> entries;
    // Entries left out: an #EXTINF with no address after it, or one past the bounds.
    size_t skipped = 0;
    // Every value the entries keep.
    std::string text;

    std::string_view view(Span span) const
    {
        return std::string_view(text).substr(span.at, span.size);
    }
    // A value, or none when the playlist leaves it out.
    std::optional<std::string_view> value(Span span) const;
    std::vector<std::string_view> groupsOf(const Entry& entry) const;
    std::optional<int> season(const Entry& entry) const;
    std::optional<int> episode(const Entry& entry) const;
    // The memory the entries and their text take.
    size_t bytes() const;
};

// The text is no playlist at all.
class NotAPlaylist : public std::runtime_error
{
public:
    NotAPlaylist() : std::runtime_error("This is not an M3U playlist") {}
};

// Past these an entry is skipped (a line, or entries past the count) or cut
// at a whole character (a name); a playlist is bounded by its text's 4 GiB
// offsets. The largest real playlists hold a few hundred thousand entries.
constexpr size_t kMaxLineBytes = 256 * 1024;
constexpr size_t kMaxNameBytes = 4 * 1024;
constexpr size_t kMaxEntries = 2'000'000;
// An entry is in at most this many of its groups (the first ones).
constexpr size_t kMaxGroups = 16;

// Reads a playlist as users' playlists are written: a byte order mark, CRLF,
// blank lines and trailing spaces are allowed, the #EXTM3U header may be
// missing (a text with neither it nor an #EXTINF is no playlist).
class Parser
{
public:
    // The playlist's size when it is known: room is made once for what it
    // keeps, instead of growing (and copying) as it is read.
    void expect(size_t bytes);
    // Any piece of the text; lines may run across pieces.
    void feed(std::string_view piece);
    // The playlist, once every piece was fed; throws NotAPlaylist.
    Playlist finish();

private:
    // `valid`: the line is known to be UTF-8.
    void line(std::string_view text, bool valid = false);
    void header(std::string_view attributes);
    void info(std::string_view rest);
    void address(std::string_view text);
    void option(std::string_view text);
    // Keeps `value` in the playlist's text.
    Span keep(std::string_view value);
    void dropPending();

    Playlist m_playlist;
    std::string m_carry; // an unfinished line
    bool m_first = true;
    bool m_overlong = false; // the line being carried is past the bound: dropped
    bool m_sawHeader = false, m_sawInfo = false;
    // An #EXTINF waiting for its address: the last of the entries, made in
    // place, taken back when none comes.
    bool m_pending = false;
    bool m_skipAddress = false; // the #EXTINF before was past kMaxEntries
    Span m_nextGroup, m_nextAgent, m_nextReferrer;
    // The header's defaults for every entry, kept once.
    Span m_shift, m_catchup, m_catchupDays, m_catchupSource;
};

Playlist parse(std::string_view text);
// Reads the file a megabyte at a time; throws NotAPlaylist, or
// std::runtime_error when the file cannot be read.
Playlist parseFile(const std::string& path);

// "live", "movie" or "series".
const char* kindText(Kind kind);

} // namespace velmora::m3u
