#include "xmltv_parse.h"

#include "chunk_pipe.h"
#include "xml_event_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <simdjson.h>
#include <zlib.h>

namespace velmora::xmltv {

namespace {

constexpr size_t kChunk = 1 << 20;

std::optional<std::int64_t> integer(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
        value = value * 10 + (text[k] - '0');
    }
    return text[0] == '-' ? -value : value;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

void trimInPlace(std::string& text)
{
    const std::string_view kept = trimmed(text);
    if (kept.size() == text.size())
        return;
    const size_t offset = size_t(kept.data() - text.data());
    const size_t length = kept.size();
    text.erase(0, offset);
    text.resize(length);
}

// Keeps the programmes as the events go by.
class GuideBuilder : public xml::Handler
{
public:
    explicit GuideBuilder(std::int64_t cutoffMs) : m_cutoff(cutoffMs) {}

    void startElement(std::string_view name, const xml::Attributes& attributes) override
    {
        if (name == "programme") {
            m_inProgramme = true;
            m_hasChannel = attributes.get("channel", m_channel);
            m_start.reset();
            m_stop.reset();
            if (attributes.get("start", m_value))
                m_start = xmltvTime(m_value);
            if (attributes.get("stop", m_value))
                m_stop = xmltvTime(m_value);
            m_title.clear();
            m_description.clear();
            m_target = nullptr;
        } else if (name == "title") {
            m_target = &m_title;
        } else if (name == "desc") {
            m_target = &m_description;
        }
    }

    void endElement(std::string_view name) override
    {
        if (name == "title" || name == "desc") {
            m_target = nullptr;
        } else if (name == "programme" && m_inProgramme) {
            if (m_hasChannel && !m_channel.empty() && m_start && m_stop && *m_stop >= m_cutoff) {
                // The buffers move into the row; the next programme starts afresh.
                trimInPlace(m_title);
                trimInPlace(m_description);
                if (!m_lastRows || m_channel != m_lastChannel) {
                    m_lastChannel = m_channel;
                    m_lastRows = &m_guide[m_channel];
                }
                m_lastRows->push_back(
                    Row{*m_start, *m_stop, std::move(m_title), std::move(m_description)});
                m_title.clear();
                m_description.clear();
            }
            m_inProgramme = false;
            m_hasChannel = false;
            m_start.reset();
            m_stop.reset();
        }
    }

    bool wantText() const override { return m_target != nullptr; }
    void text(std::string_view decoded) override { m_target->append(decoded); }

    Guide take()
    {
        const auto earlier = [](const Row& a, const Row& b) { return a.startMs < b.startMs; };
        for (auto& [channel, rows] : m_guide)
            if (!std::is_sorted(rows.begin(), rows.end(), earlier)) // guides are, mostly
                std::stable_sort(rows.begin(), rows.end(), earlier);
        return std::move(m_guide);
    }

private:
    std::int64_t m_cutoff;
    Guide m_guide;
    bool m_inProgramme = false;
    bool m_hasChannel = false;
    std::string m_channel, m_value, m_title, m_description;
    std::optional<std::int64_t> m_start, m_stop;
    std::string* m_target = nullptr;
    // Guides list a channel's programmes together: remember the last list.
    std::string m_lastChannel;
    std::vector<Row>* m_lastRows = nullptr;
};

// Validates UTF-8 across chunk boundaries: a sequence cut by the end of a
// chunk is carried over and checked with the next one.
class Utf8Check
{
public:
    void feed(std::string_view chunk)
    {
        std::string_view data = chunk;
        std::string joined;
        if (!m_tail.empty()) {
            joined = m_tail + std::string(chunk);
            data = joined;
        }
        size_t cut = data.size();
        // Step back over an unfinished sequence at the end (at most 3 bytes).
        for (size_t back = 1; back <= 3 && back <= data.size(); ++back) {
            const auto byte = static_cast<unsigned char>(data[data.size() - back]);
            if ((byte & 0xC0) == 0x80)
                continue; // continuation byte
            const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length > back)
                cut = data.size() - back;
            break;
        }
        if (!simdjson::validate_utf8(data.data(), cut))
            throw ParseError("the guide is not UTF-8 text");
        m_tail.assign(data.substr(cut));
    }
    void finish()
    {
        if (!m_tail.empty())
            throw ParseError("the guide ends inside a character");
    }

private:
    std::string m_tail;
};

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Passes a buffer on once it is full (or at the end), checking its text.
// A full buffer is passed on up to the start of its last programme (or its
// last "<"); the rest starts the next one. So the parse is almost never
// handed markup or wanted text cut in two, and need not copy what it was
// given to join it with what follows.
class ChunkWriter
{
public:
    explicit ChunkWriter(ChunkPipe& pipe) : m_pipe(pipe) {}

    // Room to write into; none when the parse has stopped.
    char* room(size_t& size)
    {
        if (!m_buffer) {
            m_buffer = m_pipe.takeEmpty();
            if (!m_buffer)
                return nullptr;
            m_used = m_carry.size();
            std::memcpy(m_buffer->data(), m_carry.data(), m_carry.size());
            m_carry.clear();
        }
        size = m_buffer->size() - m_used;
        return m_buffer->data() + m_used;
    }
    void wrote(size_t bytes)
    {
        m_used += bytes;
        if (m_used == m_buffer->size())
            flush(false);
    }
    void finish()
    {
        flush(true);
        m_utf8.finish();
    }

private:
    void flush(bool last)
    {
        if (!m_buffer || m_used == 0)
            return;
        size_t passed = m_used;
        if (!last) {
            const size_t at = cutPoint(std::string_view(m_buffer->data(), m_used));
            // (Kept whole when the carry would not leave room to go on.)
            if (at > 0 && m_used - at < m_buffer->size() / 2)
                passed = at;
        }
        m_carry.assign(m_buffer->data() + passed, m_used - passed);
        m_utf8.feed(std::string_view(m_buffer->data(), passed));
        m_pipe.putFilled(std::move(*m_buffer), passed);
        m_buffer.reset();
    }

    // The last "<programme" within the buffer's last 64 kB, else its last "<".
    static size_t cutPoint(std::string_view data)
    {
        const size_t floor = data.size() > (64u << 10) ? data.size() - (64u << 10) : 0;
        size_t lastLt = 0;
        for (size_t end = data.size(); end > floor;) {
            const void* lt = memrchr(data.data() + floor, '<', end - floor);
            if (!lt)
                break;
            const size_t at = size_t(static_cast<const char*>(lt) - data.data());
            if (!lastLt)
                lastLt = at;
            if (data.substr(at + 1, 9) == "programme")
                return at;
            end = at;
        }
        return lastLt;
    }

    ChunkPipe& m_pipe;
    std::optional<std::vector<char>> m_buffer;
    size_t m_used = 0;
    std::string m_carry;
    Utf8Check m_utf8;
};

void readInto(std::FILE* file, std::vector<char> first, ChunkPipe& pipe)
{
    ChunkWriter writer(pipe);
    size_t size = 0;
    char* room = writer.room(size);
    if (!room)
        return;
    const size_t head = std::min(size, first.size());
    std::memcpy(room, first.data(), head);
    writer.wrote(head);
    while ((room = writer.room(size))) {
        const size_t got = std::fread(room, 1, size, file);
        if (got == 0)
            break;
        writer.wrote(got);
    }
    if (std::ferror(file))
        throw ParseError("the guide file cannot be read");
    writer.finish();
}

void inflateInto(std::FILE* file, std::vector<char> input, ChunkPipe& pipe)
{
    z_stream stream{};
    // 15 window bits + 32: gzip or zlib header, detected.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        throw ParseError("the guide cannot be decompressed");
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
    ChunkWriter writer(pipe);
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    input.resize(kChunk);
    for (;;) {
        if (stream.avail_in == 0) {
            const size_t got = std::fread(input.data(), 1, input.size(), file);
            if (got == 0)
                break; // the end of the file (a cut-off stream keeps what came)
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = uInt(got);
        }
        size_t size = 0;
        char* room = writer.room(size);
        if (!room)
            return;
        stream.next_out = reinterpret_cast<Bytef*>(room);
        stream.avail_out = uInt(size);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            throw ParseError("the compressed guide is damaged");
        writer.wrote(size - stream.avail_out);
        if (status == Z_STREAM_END)
            inflateReset(&stream); // concatenated members, as some hosts serve them
    }
    if (std::ferror(file))
        throw ParseError("the guide file cannot be read");
    writer.finish();
}

} // namespace

std::optional<std::int64_t> xmltvTime(std::string_view text)
{
    if (text.size() < 14)
        return std::nullopt;
    // The common form first: fourteen digits, then nothing or " +hhmm".
    const auto digit = [&](size_t i) { return unsigned(text[i] - '0'); };
    bool plain = text.size() == 14 || (text.size() == 20 && text[14] == ' ' &&
                                       (text[15] == '+' || text[15] == '-'));
    for (size_t i = 0; plain && i < 14; ++i)
        plain = digit(i) <= 9;
    for (size_t i = 16; plain && i < text.size(); ++i)
        plain = digit(i) <= 9;
    if (plain) {
        const auto number = [&](size_t at, size_t length) {
            std::int64_t value = 0;
            for (size_t i = at; i < at + length; ++i)
                value = value * 10 + digit(i);
            return value;
        };
        const std::int64_t month = number(4, 2), day = number(6, 2);
        if (month >= 1 && month <= 12 && day >= 1 && day <= 28) {
            const std::int64_t days = daysFromCivil(number(0, 4), month, day);
            std::int64_t ms = ((days * 24 + number(8, 2)) * 60 + number(10, 2)) * 60'000 +
                              number(12, 2) * 1000;
            if (text.size() == 20) {
                const std::int64_t offset = (number(16, 2) * 60 + number(18, 2)) * 60'000;
                ms += text[15] == '+' ? -offset : offset;
            }
            return ms;
        }
    }
    const auto year = integer(text.substr(0, 4));
    const auto month = integer(text.substr(4, 2));
    const auto day = integer(text.substr(6, 2));
    const auto hour = integer(text.substr(8, 2));
    const auto minute = integer(text.substr(10, 2));
    const auto second = integer(text.substr(12, 2));
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // Out-of-range fields roll over as a calendar does.
    const std::int64_t months = *year * 12 + (*month - 1);
    const std::int64_t days =
        daysFromCivil(floorDiv(months, 12), months - floorDiv(months, 12) * 12 + 1, 1) + (*day - 1);
    std::int64_t ms = ((days * 24 + *hour) * 60 + *minute) * 60'000 + *second * 1000;

    const std::string_view zone = trimmed(text.substr(14));
    if (zone.size() >= 5 && (zone[0] == '+' || zone[0] == '-')) {
        const auto h = integer(zone.substr(1, 2));
        const auto m = integer(zone.substr(3, 2));
        if (!h || !m)
            return std::nullopt;
        const std::int64_t offset = (*h * 60 + *m) * 60'000;
        ms += zone[0] == '+' ? -offset : offset;
    }
    return ms;
}

Guide parseXmltvBuffer(std::string_view xml, std::int64_t cutoffMs)
{
    if (!simdjson::validate_utf8(xml.data(), xml.size()))
        throw ParseError("the guide is not UTF-8 text");
    GuideBuilder builder(cutoffMs);
    xml::EventReader reader(builder);
    reader.feed(xml);
    reader.finish();
    return builder.take();
}

Guide parseXmltvFile(const std::string& path, std::int64_t cutoffMs)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ParseError("the guide file cannot be read");
    std::vector<char> first(kChunk);
    const size_t got = std::fread(first.data(), 1, first.size(), file.get());
    first.resize(got);
    const bool gzipped = got >= 2 && static_cast<unsigned char>(first[0]) == 0x1F &&
                         static_cast<unsigned char>(first[1]) == 0x8B;

    // Reading (and decompressing) on a second thread, parsing on this one.
    ChunkPipe pipe(3, kChunk);
    std::thread producer([&] {
        try {
            if (gzipped)
                inflateInto(file.get(), std::move(first), pipe);
            else
                readInto(file.get(), std::move(first), pipe);
            pipe.close();
        } catch (...) {
            pipe.close(std::current_exception());
        }
    });
    GuideBuilder builder(cutoffMs);
    xml::EventReader reader(builder);
    try {
        while (std::optional<ChunkPipe::Filled> filled = pipe.takeFilled()) {
            reader.feed(std::string_view(filled->buffer.data(), filled->used));
            pipe.giveBack(std::move(filled->buffer));
        }
    } catch (...) {
        pipe.stop();
        producer.join();
        throw;
    }
    producer.join();
    reader.finish();
    return builder.take();
}

} // namespace velmora::xmltv
