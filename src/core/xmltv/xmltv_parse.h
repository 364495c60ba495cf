#pragma once

#include "text_arena.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::xmltv {

// One programme as the parse hands it over. Its text is held by its guide,
// which crosses from the background worker whole.
struct Row
{
    // The stop of a programme whose guide gives none, while the parse has
    // not yet found where the next programme of its channel starts.
    static constexpr std::int64_t kOpenStop = std::numeric_limits<std::int64_t>::min();
    // The stop of a programme that is not kept (it ended before the cutoff
    // or its stop cannot be read), held while the parse runs only for its
    // start, where an open programme before it ends.
    static constexpr std::int64_t kStartOnly = kOpenStop + 1;

    std::int64_t startMs;
    std::int64_t stopMs;
    std::string_view title;
    std::string_view description;
    bool operator==(const Row&) const = default;
};

// Programmes of one channel that came one after another in the file.
struct ChannelRun
{
    std::string channel;
    std::vector<Row> rows;
};

// The programmes of a guide by channel id, read like a map. The rows' text
// lives in the guide's own blocks, so a guide of a million programmes is a
// few allocations, not two million.
class Guide
{
public:
    using Channels = std::unordered_map<std::string, std::vector<Row>>;

    // Adds a programme, keeping a copy of its text.
    void add(const std::string& channel, std::int64_t startMs, std::int64_t stopMs,
             std::string_view title, std::string_view description);
    // Appends runs of rows whose text lives in an arena the guide is given
    // with keepText.
    void append(std::vector<ChannelRun> runs);
    void keepText(TextArena&& text) { m_text.absorb(std::move(text)); }
    // Every channel's rows by start; programmes that start together stay in
    // file order.
    void sortByStart();
    // Once sorted: a programme without a stop ends where the next one of its
    // channel starts; the last such programme of a channel is dropped, as
    // are those that then ended before `cutoffMs` and the start-only rows.
    void endOpenProgrammes(std::int64_t cutoffMs);

    Channels::const_iterator begin() const { return m_channels.begin(); }
    Channels::const_iterator end() const { return m_channels.end(); }
    size_t size() const { return m_channels.size(); }
    bool empty() const { return m_channels.empty(); }
    size_t count(const std::string& channel) const { return m_channels.count(channel); }
    const std::vector<Row>& at(const std::string& channel) const { return m_channels.at(channel); }
    // The channel's rows, or null.
    const std::vector<Row>* find(const std::string& channel) const
    {
        const auto it = m_channels.find(channel);
        return it == m_channels.end() ? nullptr : &it->second;
    }
    // The memory the rows and their text take.
    size_t bytes() const;

    bool operator==(const Guide& other) const { return m_channels == other.m_channels; }

private:
    Channels m_channels;
    TextArena m_text;
};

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

// Parses a guide file, plain or gzip-compressed, in pieces of `pieceBytes`
// (smaller ones only in tests): memory stays flat whatever the file's size.
// Programmes that ended before `cutoffMs` are dropped; every channel's rows
// come sorted by start. `bytesRead`, when given, counts the file's bytes
// read so far (compressed ones for a compressed file).
Guide parseXmltvFile(const std::string& path, std::int64_t cutoffMs, size_t pieceBytes = 1 << 20,
                     std::atomic<std::int64_t>* bytesRead = nullptr);

// The same over bytes already in memory (plain XML).
Guide parseXmltvBuffer(std::string_view xml, std::int64_t cutoffMs);

} // namespace velmora::xmltv
