#include "m3u_parse.h"

#include "core/xmltv/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <simdjson.h>

namespace velmora::m3u {

namespace {

bool isSpace(char c)
{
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

// Walks `key=value` attributes, values in double or single quotes or bare,
// up to the first comma outside quotes; `rest` is left after that comma (the
// name), or empty when there is none.
template <typename Each> void attributes(std::string_view text, std::string_view& rest, Each each)
{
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
        while (at < text.size() && text[at] != '=' && text[at] != ',' && !isSpace(text[at]))
            ++at;
        const std::string_view key = text.substr(keyStart, at - keyStart);
        if (at >= text.size() || text[at] != '=')
            continue; // a bare word (the duration, a flag): no value
        ++at;
        std::string_view value;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const char quote = text[at++];
            const size_t end = text.find(quote, at);
            const size_t stop = end == std::string_view::npos ? text.size() : end;
            value = text.substr(at, stop - at);
            at = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const size_t start = at;
            while (at < text.size() && text[at] != ',' && !isSpace(text[at]))
                ++at;
            value = text.substr(start, at - start);
        }
        each(key, trimmed(value));
    }
}

std::optional<std::string> given(std::string_view value)
{
    if (value.empty())
        return std::nullopt;
    return std::string(value);
}

// `text` without the bytes of a character it would be cut inside, at most `limit` bytes.
std::string cut(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

const std::array<std::string_view, 14> kVideoExtensions = {"mp4", "mkv",  "avi",  "mov", "wmv",
                                                           "flv", "webm", "m4v",  "mpg", "mpeg",
                                                           "3gp", "ogv",  "divx", "vob"};

bool videoFile(std::string_view url)
{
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

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "Show S01 E02", "Show - s1e2", "Show.S01.E02": the series, season and episode.
bool readEpisode(std::string_view name, Entry& entry)
{
    for (size_t at = 0; at + 3 < name.size(); ++at) {
        if (lower(name[at]) != 's' ||
            (at > 0 && (std::isalnum(static_cast<unsigned char>(name[at - 1])))))
            continue;
        size_t i = at + 1;
        const size_t seasonStart = i;
        while (i < name.size() && isDigit(name[i]) && i - seasonStart < 4)
            ++i;
        if (i == seasonStart)
            continue;
        const std::string_view season = name.substr(seasonStart, i - seasonStart);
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
        while (!series.empty() &&
               (isSpace(series.back()) || series.back() == '-' || series.back() == '.' ||
                series.back() == '_' || series.back() == '|' || series.back() == ':'))
            series.remove_suffix(1);
        series = trimmed(series);
        if (series.empty())
            return false;
        entry.series = std::string(series);
        entry.season = std::stoi(std::string(season));
        entry.episode = std::stoi(std::string(name.substr(episodeStart, i - episodeStart)));
        return true;
    }
    return false;
}

void decideKind(Entry& entry)
{
    const std::string_view url = entry.url;
    if (url.find("/series/") != std::string_view::npos) {
        entry.kind = Kind::Series;
        readEpisode(entry.name, entry);
    } else if (url.find("/movie/") != std::string_view::npos) {
        entry.kind = Kind::Movie;
    } else if (url.find("/live/") != std::string_view::npos || !videoFile(url)) {
        entry.kind = Kind::Live;
    } else {
        entry.kind = readEpisode(entry.name, entry) ? Kind::Series : Kind::Movie;
    }
}

} // namespace

void Parser::feed(std::string_view piece)
{
    while (!piece.empty()) {
        const void* newline = std::memchr(piece.data(), '\n', piece.size());
        const size_t end =
            newline ? size_t(static_cast<const char*>(newline) - piece.data()) : piece.size();
        const std::string_view part = piece.substr(0, end);
        if (!m_overlong && m_carry.size() + part.size() > kMaxLineBytes) {
            m_overlong = true; // skipped whole, however long it goes on
            m_carry.clear();
        }
        if (!m_overlong)
            m_carry.append(part);
        if (!newline)
            return;
        if (m_overlong) {
            m_overlong = false;
            if (m_pending) { // the entry's address was the line past the bound
                m_pending.reset();
                ++m_playlist.skipped;
            }
        } else {
            line(m_carry);
        }
        m_carry.clear();
        piece.remove_prefix(end + 1);
    }
}

Playlist Parser::finish()
{
    if (!m_overlong && !m_carry.empty())
        line(m_carry);
    m_carry.clear();
    if (m_pending) {
        m_pending.reset();
        ++m_playlist.skipped;
    }
    if (!m_sawHeader && !m_sawInfo)
        throw NotAPlaylist();
    return std::move(m_playlist);
}

void Parser::line(std::string_view raw)
{
    if (m_first && raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    std::string_view text = trimmed(raw);
    if (text.empty())
        return;
    // Playlists are UTF-8; one written in Windows-1252 is read as such.
    std::string converted;
    if (!simdjson::validate_utf8(text.data(), text.size())) {
        xmltv::appendAsUtf8(text, xmltv::Encoding::Windows1252, converted);
        text = converted;
    }
    const bool first = m_first;
    m_first = false;
    if (first && startsWithNoCase(text, "#EXTM3U")) {
        m_sawHeader = true;
        header(text.substr(7));
    } else if (startsWithNoCase(text, "#EXTINF:")) {
        m_sawInfo = true;
        info(text.substr(8));
    } else if (startsWithNoCase(text, "#EXTGRP:")) {
        m_nextGroup = given(trimmed(text.substr(8)));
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
                if (!url.empty() &&
                    std::find(m_playlist.guideUrls.begin(), m_playlist.guideUrls.end(), url) ==
                        m_playlist.guideUrls.end())
                    m_playlist.guideUrls.push_back(url);
                value.remove_prefix(std::min(comma + 1, value.size()));
            }
        } else if (equalNoCase(key, "tvg-shift")) {
            m_shift = given(value);
        } else if (equalNoCase(key, "catchup")) {
            m_catchup = given(value);
        } else if (equalNoCase(key, "catchup-days")) {
            m_catchupDays = given(value);
        } else if (equalNoCase(key, "catchup-source")) {
            m_catchupSource = given(value);
        }
    });
}

void Parser::info(std::string_view text)
{
    if (m_pending) // an entry with no address: the next one begins
        ++m_playlist.skipped;
    Entry entry;
    std::string_view name;
    attributes(text, name, [&](std::string_view key, std::string_view value) {
        if (equalNoCase(key, "tvg-id"))
            entry.tvgId = given(value);
        else if (equalNoCase(key, "tvg-name"))
            entry.tvgName = given(value);
        else if (equalNoCase(key, "tvg-logo"))
            entry.logo = given(value);
        else if (equalNoCase(key, "tvg-chno"))
            entry.chno = given(value);
        else if (equalNoCase(key, "tvg-shift"))
            entry.tvgShift = given(value);
        else if (equalNoCase(key, "radio"))
            entry.radio = equalNoCase(value, "true") || value == "1";
        else if (equalNoCase(key, "catchup"))
            entry.catchup = given(value);
        else if (equalNoCase(key, "catchup-days"))
            entry.catchupDays = given(value);
        else if (equalNoCase(key, "catchup-source"))
            entry.catchupSource = given(value);
        else if (equalNoCase(key, "group-title"))
            while (!value.empty()) {
                const size_t semicolon = std::min(value.find(';'), value.size());
                const std::string_view group = trimmed(value.substr(0, semicolon));
                if (!group.empty())
                    entry.groups.emplace_back(group);
                value.remove_prefix(std::min(semicolon + 1, value.size()));
            }
    });
    entry.name = cut(trimmed(name), kMaxNameBytes);
    if (entry.name.empty() && entry.tvgName)
        entry.name = cut(*entry.tvgName, kMaxNameBytes);
    m_pending = std::move(entry);
}

void Parser::option(std::string_view text)
{
    if (startsWithNoCase(text, "http-user-agent="))
        m_nextAgent = given(trimmed(text.substr(16)));
    else if (startsWithNoCase(text, "http-referrer="))
        m_nextReferrer = given(trimmed(text.substr(14)));
    else if (startsWithNoCase(text, "http-referer="))
        m_nextReferrer = given(trimmed(text.substr(13)));
}

void Parser::address(std::string_view text)
{
    Entry entry = m_pending ? std::move(*m_pending) : Entry{};
    m_pending.reset();
    // "address|User-Agent=…&Referer=…": the player sends them.
    const size_t bar = text.find('|');
    entry.url = std::string(trimmed(text.substr(0, bar)));
    if (bar != std::string_view::npos) {
        std::string_view options = text.substr(bar + 1);
        while (!options.empty()) {
            const size_t amp = std::min(options.find('&'), options.size());
            const std::string_view pair = options.substr(0, amp);
            const size_t equals = pair.find('=');
            if (equals != std::string_view::npos) {
                const std::string_view key = trimmed(pair.substr(0, equals));
                const std::string_view value = trimmed(pair.substr(equals + 1));
                if (equalNoCase(key, "User-Agent"))
                    entry.userAgent = given(value);
                else if (equalNoCase(key, "Referer") || equalNoCase(key, "Referrer"))
                    entry.referrer = given(value);
            }
            options.remove_prefix(std::min(amp + 1, options.size()));
        }
    }
    if (!entry.userAgent)
        entry.userAgent = std::move(m_nextAgent);
    if (!entry.referrer)
        entry.referrer = std::move(m_nextReferrer);
    m_nextAgent.reset();
    m_nextReferrer.reset();
    if (entry.url.empty()) {
        ++m_playlist.skipped;
        return;
    }
    if (!entry.groups.empty())
        entry.group = entry.groups.front();
    else if (m_nextGroup)
        entry.group = m_nextGroup;
    m_nextGroup.reset();
    if (entry.name.empty()) // a bare list of addresses: named by the file
        entry.name = cut(entry.url.substr(entry.url.rfind('/') + 1), kMaxNameBytes);
    if (!entry.tvgShift)
        entry.tvgShift = m_shift;
    if (!entry.catchup)
        entry.catchup = m_catchup;
    if (!entry.catchupDays)
        entry.catchupDays = m_catchupDays;
    if (!entry.catchupSource)
        entry.catchupSource = m_catchupSource;
    decideKind(entry);
    m_playlist.entries.push_back(std::move(entry));
}

Playlist parse(std::string_view text)
{
    Parser parser;
    parser.feed(text);
    return parser.finish();
}

Playlist parseFile(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file)
        throw std::runtime_error("the playlist cannot be read");
    Parser parser;
    std::vector<char> buffer(1 << 20);
    while (const size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get()))
        parser.feed(std::string_view(buffer.data(), got));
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
    return "live";
}

} // namespace velmora::m3u
