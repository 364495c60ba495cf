/*
 * Turns the bytes of an M3U playlist, fed in pieces of any size, into a Playlist of compact
 * entries. Parser::feed cuts them into lines and line() sends each to its handler: info() opens an
 * entry, option() and the group directive leave values waiting, and address() completes the entry
 * and settles its kind. keep() copies texts into one shared string, and entries hold offsets into
 * it, which stay right when it grows. The order of calls is expect() if the size is known, feed()
 * for each piece, then finish() once, which moves the result out.
 */
#include "m3u_parse.h"

#include "core/xmltv/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <simdjson.h>
#include <utility>

namespace velmora::m3u {

namespace {

bool isSpace(char c)
{
    // A fixed ASCII set, so the result does not depend on the locale, and it never matches a byte
    // of a multi-byte UTF-8 character.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && startsWithNoCase(a, b);
}

// What ends a key (`=`, a comma, a space) and a bare value (a comma, a space).
struct StopTable
{
    std::array<bool, 256> key{}, bare{};
    constexpr StopTable()
    {
        for (const unsigned char c : {' ', '\t', '\r', '\n', '\f', '\v', ','})
            key[c] = bare[c] = true;
        key['='] = true;
    }
};
// Indexed through unsigned char, because a byte above 127 could be a negative index as a plain
// char.
constexpr StopTable kStops;

// Walks `key=value` attributes, values in double or single quotes or bare,
// up to the first comma outside quotes; `rest` is left after that comma (the
// name), or empty when there is none.
template <typename Each> void attributes(std::string_view text, std::string_view& rest, Each each)
{
    // For `-1 tvg-id="a" group-title="x, y",News` the walk passes "-1" as a bare word, reports the
    // two pairs with the quoted comma intact, and leaves "News" in `rest`.
    size_t at = 0;
    rest = {};
    while (at < text.size()) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at >= text.size())
            return;
        if (text[at] == ',') {
            rest = text.substr(at + 1);
            return;
        }
        const size_t keyStart = at;
        while (at < text.size() && !kStops.key[static_cast<unsigned char>(text[at])])
            ++at;
        const std::string_view key = text.substr(keyStart, at - keyStart);
        if (at >= text.size() || text[at] != '=')
            continue; // a bare word (the duration, a flag): no value
        ++at;
        std::string_view value;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const char quote = text[at++];
            // A quote that is never closed takes everything to the end of the line, so no name is
            // left after it.
            const size_t end = text.find(quote, at);
            const size_t stop = end == std::string_view::npos ? text.size() : end;
            value = text.substr(at, stop - at);
            at = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const size_t start = at;
            while (at < text.size() && !kStops.bare[static_cast<unsigned char>(text[at])])
                ++at;
            value = text.substr(start, at - start);
        }
        // Both views point into the line, so a callback has to copy what it wants to keep. The key
        // is empty when the text has a '=' with nothing before it.
        each(key, trimmed(value));
    }
}

// `text` at most `limit` bytes long, not cut inside a character.
std::string_view cut(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // text[end] is the first byte left out; while it is a continuation byte (10xxxxxx) the cut
    // would split a character. "abcé" with limit 4 backs up from 4 to 3 and gives "abc".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

const std::array<std::string_view, 14> kVideoExtensions = {"mp4", "mkv",  "avi",  "mov", "wmv",
                                                           "flv", "webm", "m4v",  "mpg", "mpeg",
                                                           "3gp", "ogv",  "divx", "vob"};

bool videoFile(std::string_view url)
{
    // Drops the query and fragment first, so "film.mp4?x=a.b" is judged by "mp4". With neither
    // present both finds give npos and the whole address stays.
    url = url.substr(0, std::min(url.find('?'), url.find('#')));
    const size_t slash = url.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? url : url.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = file.substr(dot + 1);
    return std::any_of(kVideoExtensions.begin(), kVideoExtensions.end(),
                       [&](std::string_view known) { return equalNoCase(extension, known); });
}

// Which of a panel's kinds of stream path ("/live/", "/movie/", "/series/")
// the address holds, in one pass over its slashes.
struct PanelPaths
{
    bool live = false, movie = false, series = false;
};
PanelPaths panelPaths(std::string_view url)
{
    PanelPaths paths;
    const char* at = url.data();
    const char* const end = url.data() + url.size();
    while (at < end) {
        const void* slash = std::memchr(at, '/', size_t(end - at));
        if (!slash)
            break;
        // Steps just past this slash, so the one that closes "live/" can also open the next match.
        // The comparison is case-sensitive.
        at = static_cast<const char*>(slash) + 1;
        const std::string_view rest(at, size_t(end - at));
        paths.live |= rest.substr(0, 5) == "live/";
        paths.movie |= rest.substr(0, 6) == "movie/";
        paths.series |= rest.substr(0, 7) == "series/";
    }
    return paths;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "Show S01 E02", "Show - s1e2", "Show.S01.E02": the series (where it lies
// in `name`), season and episode.
bool readEpisode(std::string_view name, size_t& seriesLength, int& season, int& episode)
{
    // Tries each 's' that does not follow a letter or digit, so the one in "Chefs1e2" is passed
    // over. The shortest match, "s1e2", needs four characters. The outputs are written only on
    // success.
    for (size_t at = 0; at + 3 < name.size(); ++at) {
        if (lower(name[at]) != 's' ||
            (at > 0 && std::isalnum(static_cast<unsigned char>(name[at - 1]))))
            continue;
        size_t i = at + 1;
        const size_t seasonStart = i;
        // At most four digits here and five for the episode keep both numbers far inside an int.
        while (i < name.size() && isDigit(name[i]) && i - seasonStart < 4)
            ++i;
        if (i == seasonStart)
            continue;
        const size_t seasonEnd = i;
        while (i < name.size() && (name[i] == ' ' || name[i] == '.' || name[i] == '_'))
            ++i;
        if (i >= name.size() || lower(name[i]) != 'e')
            continue;
        const size_t episodeStart = ++i;
        while (i < name.size() && isDigit(name[i]) && i - episodeStart < 5)
            ++i;
        if (i == episodeStart)
            continue;
        std::string_view series = name.substr(0, at);
        // Strips the separators between title and marker: "Show - S01E02" matches at 7, and "Show
        // - " shrinks to "Show", so seriesLength is 4, season 1 and episode 2.
        while (!series.empty() &&
               (isSpace(series.back()) || series.back() == '-' || series.back() == '.' ||
                series.back() == '_' || series.back() == '|' || series.back() == ':'))
            series.remove_suffix(1);
        // A marker with no title before it ends the search at once; later markers in the name are
        // not tried.
        if (trimmed(series).empty())
            return false;
        seriesLength = series.size();
        const auto number = [&](size_t from, size_t to) {
            int value = 0;
            for (size_t k = from; k < to; ++k)
                value = value * 10 + (name[k] - '0');
            return value;
        };
        season = number(seasonStart, seasonEnd);
        episode = number(episodeStart, i);
        return true;
    }
    return false;
}

} // namespace

// Only reserves room, so a wrong guess costs memory or time but not correctness. One million bytes
// reserve 750,000 for text and 5,000 entries. The cap matches the 32-bit offsets in Span.
void Parser::expect(size_t bytes)
{
    // What a panel's playlist keeps of its bytes, and its bytes per entry.
    m_playlist.text.reserve(
        std::min<size_t>(bytes / 4 * 3, std::numeric_limits<std::uint32_t>::max()));
    m_playlist.entries.reserve(bytes / 200);
}

void Parser::feed(std::string_view piece)
{
    // Checked once for the piece: the lines wholly inside it need no check of
    // their own (a line end never falls inside a character).
    const bool valid = simdjson::validate_utf8(piece.data(), piece.size());
    while (!piece.empty()) {
        const void* newline = std::memchr(piece.data(), '\n', piece.size());
        const size_t end =
            newline ? size_t(static_cast<const char*>(newline) - piece.data()) : piece.size();
        const std::string_view part = piece.substr(0, end);
        // Counts what earlier pieces carried over, so the bound holds for the whole line and
        // m_carry cannot grow past it. The flag then lasts across pieces until the newline comes.
        if (!m_overlong && m_carry.size() + part.size() > kMaxLineBytes) {
            m_overlong = true; // skipped whole, however long it goes on
            m_carry.clear();
        }
        // The piece ends inside a line; its start waits in m_carry for the next feed() or for
        // finish().
        if (!newline) {
            if (!m_overlong)
                m_carry.append(part);
            return;
        }
        if (m_overlong) {
            m_overlong = false;
            if (m_pending) // the entry's address was the line past the bound
                dropPending();
        } else if (m_carry.empty()) {
            line(part, valid); // the whole line is in this piece: no copy
        } else {
            // A line put together from several pieces is passed without `valid`, since the check
            // above covered only its last part; line() checks it itself.
            m_carry.append(part);
            line(m_carry);
        }
        m_carry.clear();
        piece.remove_prefix(end + 1);
    }
}

Playlist Parser::finish()
{
    // The last line may have no newline, so it is still waiting here.
    if (!m_overlong && !m_carry.empty())
        line(m_carry);
    m_carry.clear();
    // Has to come after the last line is read, as that may be the very address the entry waits
    // for.
    if (m_pending)
        dropPending();
    // A bare list of addresses with neither directive also ends here, even though entries were
    // read from it.
    if (!m_sawHeader && !m_sawInfo)
        throw NotAPlaylist();
    // Leaves the parser without its playlist, so it is not to be fed again.
    return std::move(m_playlist);
}

Span Parser::keep(std::string_view value)
{
    std::string& text = m_playlist.text;
    // An empty span means "left out" to the rest of the code. An empty value, or one that would
    // pass the 32-bit offsets, is therefore treated as if the playlist had not written it.
    if (value.empty() || text.size() + value.size() >= std::numeric_limits<std::uint32_t>::max())
        return {};
    const Span span{std::uint32_t(text.size()), std::uint32_t(value.size())};
    text.append(value);
    return span;
}

void Parser::dropPending()
{
    // Needs m_pending, which says that the last entry is the unfinished one. Texts it already kept
    // stay in the playlist's text, unused.
    m_playlist.entries.pop_back();
    m_pending = false;
    ++m_playlist.skipped;
}

void Parser::line(std::string_view raw, bool valid)
{
    // m_first holds until a line with content is seen, so blank lines may stand before the header.
    if (m_first && raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    std::string_view text = trimmed(raw);
    if (text.empty())
        return;
    // Playlists are UTF-8; one written in Windows-1252 is read as such.
    std::string converted;
    // One bad line, or a character split at the end of a piece, makes the whole piece invalid;
    // checking again here converts just the lines that are wrong themselves. `text` then points
    // into `converted`, so the handlers copy what they keep before this returns.
    if (!valid && !simdjson::validate_utf8(text.data(), text.size())) {
        xmltv::appendAsUtf8(text, xmltv::Encoding::Windows1252, converted);
        text = converted;
    }
    const bool first = m_first;
    m_first = false;
    // Read as a header only on the first line with content; a later one falls through to the
    // ignored directives.
    if (first && startsWithNoCase(text, "#EXTM3U")) {
        m_sawHeader = true;
        header(text.substr(7));
    } else if (startsWithNoCase(text, "#EXTINF:")) {
        m_sawInfo = true;
        info(text.substr(8));
    } else if (startsWithNoCase(text, "#EXTGRP:")) {
        // Waits for the next address, so it works before the #EXTINF as well as after it.
        m_nextGroup = keep(trimmed(text.substr(8)));
    } else if (startsWithNoCase(text, "#EXTVLCOPT:")) {
        option(trimmed(text.substr(11)));
    } else if (text.front() == '#') {
        // Other directives, and comments.
    } else {
        address(text);
    }
}

void Parser::header(std::string_view text)
{
    std::string_view rest;
    attributes(text, rest, [&](std::string_view key, std::string_view value) {
        if (equalNoCase(key, "url-tvg") || equalNoCase(key, "x-tvg-url")) {
            while (!value.empty()) {
                const size_t comma = std::min(value.find(','), value.size());
                const std::string url(trimmed(value.substr(0, comma)));
                // Keeps the first of equal addresses, so the list's order is the header's.
                if (!url.empty() &&
                    std::find(m_playlist.guideUrls.begin(), m_playlist.guideUrls.end(), url) ==
                        m_playlist.guideUrls.end())
                    m_playlist.guideUrls.push_back(url);
                // The last address has no comma, so the step is capped at what is left; otherwise
                // remove_prefix would run past the end.
                value.remove_prefix(std::min(comma + 1, value.size()));
            }
        } else if (equalNoCase(key, "tvg-shift")) {
            // Kept once here; address() gives the same span to each entry without a value of its
            // own, so the text is not repeated.
            m_shift = keep(value);
        } else if (equalNoCase(key, "catchup")) {
            m_catchup = keep(value);
        } else if (equalNoCase(key, "catchup-days")) {
            m_catchupDays = keep(value);
        } else if (equalNoCase(key, "catchup-source")) {
            m_catchupSource = keep(value);
        }
    });
}

void Parser::info(std::string_view text)
{
    // Comes before the count is tested, so the dropped entry's place is free for this one.
    if (m_pending) // an entry with no address: the next one begins
        dropPending();
    if (m_playlist.entries.size() >= kMaxEntries) {
        // The entry is counted as skipped here, and the flag keeps address() from counting it
        // again or taking its address for a bare one.
        m_skipAddress = true; // and its address
        ++m_playlist.skipped;
        return;
    }
    // The reference stays good through this method because keep() grows the text, not the entries.
    Entry& entry = m_playlist.entries.emplace_back();
    m_pending = true;
    std::string_view name;
    attributes(text, name, [&](std::string_view key, std::string_view value) {
        if (equalNoCase(key, "tvg-id")) {
            entry.tvgId = keep(value);
        } else if (equalNoCase(key, "tvg-name")) {
            entry.tvgName = keep(value);
        } else if (equalNoCase(key, "tvg-logo")) {
            entry.logo = keep(value);
        } else if (equalNoCase(key, "tvg-chno")) {
            entry.chno = keep(value);
        } else if (equalNoCase(key, "tvg-shift")) {
            entry.tvgShift = keep(value);
        } else if (equalNoCase(key, "radio")) {
            entry.radio = equalNoCase(value, "true") || value == "1";
        } else if (equalNoCase(key, "catchup")) {
            entry.catchup = keep(value);
        } else if (equalNoCase(key, "catchup-days")) {
            entry.catchupDays = keep(value);
        } else if (equalNoCase(key, "catchup-source")) {
            entry.catchupSource = keep(value);
        } else if (equalNoCase(key, "group-title")) {
            // Each group ended by a NUL, one after the other; the first is the group.
            const size_t begin = m_playlist.text.size();
            // "News;Sport" is stored as "News", NUL, "Sport", NUL: `groups` spans 11 bytes and
            // `group` the first 4. Nothing else may be kept during this loop, as the span runs
            // from `begin` to the end of the text.
            size_t kept = 0;
            while (!value.empty() && kept < kMaxGroups) {
                const size_t semicolon = std::min(value.find(';'), value.size());
                const std::string_view group = trimmed(value.substr(0, semicolon));
                // Empty parts, as in "a;;b", do not count toward kMaxGroups, nor does a group for
                // which the text has no room.
                if (!group.empty() && keep(group).size > 0) {
                    if (entry.group.size == 0)
                        entry.group = {std::uint32_t(m_playlist.text.size() - group.size()),
                                       std::uint32_t(group.size())};
                    m_playlist.text.push_back('\0');
                    ++kept;
                }
                value.remove_prefix(std::min(semicolon + 1, value.size()));
            }
            entry.groups = {std::uint32_t(begin), std::uint32_t(m_playlist.text.size() - begin)};
        }
    });
    entry.name = keep(cut(trimmed(name), kMaxNameBytes));
    // Without a name after the comma the entry takes tvg-name's, sharing its bytes: a cut keeps
    // the start, so just the size can differ.
    if (entry.name.size == 0 && entry.tvgName.size > 0)
        entry.name = {entry.tvgName.at,
                      std::uint32_t(cut(m_playlist.view(entry.tvgName), kMaxNameBytes).size())};
}

void Parser::option(std::string_view text)
{
    // The values wait for the next address, and a later line of the same kind replaces an earlier
    // one.
    if (startsWithNoCase(text, "http-user-agent="))
        m_nextAgent = keep(trimmed(text.substr(16)));
    else if (startsWithNoCase(text, "http-referrer="))
        m_nextReferrer = keep(trimmed(text.substr(14)));
    else if (startsWithNoCase(text, "http-referer="))
        m_nextReferrer = keep(trimmed(text.substr(13)));
}

void Parser::address(std::string_view text)
{
    // Past the bound: an #EXTINF's address (the entry was counted), or a bare one.
    const bool skipped = std::exchange(m_skipAddress, false);
    if (skipped || (!m_pending && m_playlist.entries.size() >= kMaxEntries)) {
        m_playlist.skipped += skipped ? 0 : 1;
        // These belonged to the skipped entry and must not pass to the next one.
        m_nextAgent = m_nextReferrer = m_nextGroup = {};
        return;
    }
    if (!m_pending) // a bare address, without an #EXTINF
        m_playlist.entries.emplace_back();
    m_pending = false;
    Entry& entry = m_playlist.entries.back();
    // "address|User-Agent=…&Referer=…": the player sends them.
    const size_t bar = text.find('|');
    const std::string_view url = trimmed(text.substr(0, bar));
    // Happens when the line starts with '|'. The entry exists by now whether it came from info()
    // or was just made, so it is taken back either way.
    if (url.empty()) {
        m_playlist.entries.pop_back();
        ++m_playlist.skipped;
        return;
    }
    entry.url = keep(url);
    if (bar != std::string_view::npos) {
        std::string_view options = text.substr(bar + 1);
        while (!options.empty()) {
            const size_t amp = std::min(options.find('&'), options.size());
            const std::string_view pair = options.substr(0, amp);
            // Splits at the first '=', so a value may hold more of them.
            const size_t equals = pair.find('=');
            if (equals != std::string_view::npos) {
                const std::string_view key = trimmed(pair.substr(0, equals));
                const std::string_view value = trimmed(pair.substr(equals + 1));
                if (equalNoCase(key, "User-Agent"))
                    entry.userAgent = keep(value);
                else if (equalNoCase(key, "Referer") || equalNoCase(key, "Referrer"))
                    entry.referrer = keep(value);
            }
            options.remove_prefix(std::min(amp + 1, options.size()));
        }
    }
    // What the address itself carries wins; values from #EXTVLCOPT only fill what is missing.
    if (entry.userAgent.size == 0)
        entry.userAgent = m_nextAgent;
    if (entry.referrer.size == 0)
        entry.referrer = m_nextReferrer;
    m_nextAgent = m_nextReferrer = {};
    // group-title wins over #EXTGRP, which sets this field and not `groups`.
    if (entry.group.size == 0)
        entry.group = m_nextGroup;
    m_nextGroup = {};
    if (entry.name.size == 0) { // a bare list of addresses: named by the file
        const std::string_view kept = m_playlist.view(entry.url);
        const std::string_view file = cut(kept.substr(kept.rfind('/') + 1), kMaxNameBytes);
        entry.name = {std::uint32_t(entry.url.at + (file.data() - kept.data())),
                      std::uint32_t(file.size())};
    }
    // An attribute written with an empty value was kept as an empty span, so it takes the header's
    // default too.
    if (entry.tvgShift.size == 0)
        entry.tvgShift = m_shift;
    if (entry.catchup.size == 0)
        entry.catchup = m_catchup;
    if (entry.catchupDays.size == 0)
        entry.catchupDays = m_catchupDays;
    if (entry.catchupSource.size == 0)
        entry.catchupSource = m_catchupSource;
    // The kind, by the address, else by a video file and the name.
    const std::string_view kept = m_playlist.view(entry.url);
    const std::string_view name = m_playlist.view(entry.name);
    size_t seriesLength = 0;
    const auto episode = [&] {
        // On failure season and episode keep their -1, and `series` stays empty.
        if (!readEpisode(name, seriesLength, entry.season, entry.episode))
            return false;
        entry.series = {entry.name.at, std::uint32_t(seriesLength)};
        return true;
    };
    const PanelPaths paths = panelPaths(kept);
    // Series is tested before movie, and movie before live, for an address that holds several.
    if (paths.series) {
        entry.kind = Kind::Series;
        // The result is not needed: the path alone makes it a series, with season and episode left
        // at -1 when the name does not read as one.
        episode();
    } else if (paths.movie) {
        // The name is not read here, so an entry under "/movie/" called "Show S01E02" stays a
        // movie.
        entry.kind = Kind::Movie;
    } else if (paths.live || !videoFile(kept)) {
        entry.kind = Kind::Live;
    } else {
        // A video file outside the panel paths: "Show S01E02" makes it an episode, and other names
        // a movie.
        entry.kind = episode() ? Kind::Series : Kind::Movie;
    }
}

std::optional<std::string_view> Playlist::value(Span span) const
{
    if (span.size == 0)
        return std::nullopt;
    return view(span);
}

std::vector<std::string_view> Playlist::groupsOf(const Entry& entry) const
{
    std::vector<std::string_view> groups;
    std::string_view rest = view(entry.groups);
    // Cuts at each NUL that info() wrote, so "News", NUL, "Sport", NUL gives two groups. They are
    // views into `text`, valid only while it is neither changed nor destroyed. An entry without
    // group-title gives an empty list.
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\0'), rest.size());
        groups.push_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return groups;
}

std::optional<int> Playlist::season(const Entry& entry) const
{
    // Tests for negative rather than zero, so "S00" is a real season 0.
    return entry.season >= 0 ? std::optional<int>(entry.season) : std::nullopt;
}

std::optional<int> Playlist::episode(const Entry& entry) const
{
    return entry.episode >= 0 ? std::optional<int>(entry.episode) : std::nullopt;
}

size_t Playlist::bytes() const
{
    // Counts capacity rather than size, so room reserved but not filled is included; guideUrls is
    // not.
    return text.capacity() + entries.capacity() * sizeof(Entry);
}

Playlist parse(std::string_view text)
{
    Parser parser;
    parser.expect(text.size());
    // The whole text is one piece, so m_carry is used just for a last line without a newline.
    parser.feed(text);
    return parser.finish();
}

Playlist parseFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. The pointer closes the file on each way
    // out, exceptions included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file)
        throw std::runtime_error("the playlist cannot be read");
    Parser parser;
    // The size only guides the reservation, so a source that cannot seek is still read. The rewind
    // is needed because the seek left the position at the end.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        if (const long size = std::ftell(file.get()); size > 0)
            parser.expect(size_t(size));
        std::rewind(file.get());
    }
    std::vector<char> buffer(1 << 20);
    while (const size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get()))
        parser.feed(std::string_view(buffer.data(), got));
    // fread gives 0 both at the end and on an error; without this test a file that failed halfway
    // would be returned as a complete playlist.
    if (std::ferror(file.get()))
        throw std::runtime_error("the playlist cannot be read");
    return parser.finish();
}

const char* kindText(Kind kind)
{
    switch (kind) {
    case Kind::Live:
        return "live";
    case Kind::Movie:
        return "movie";
    case Kind::Series:
        return "series";
    }
    // Reached only by a value outside the enum; with no default above, compilers can warn when a
    // new kind has no case.
    return "live";
}

} // namespace velmora::m3u
