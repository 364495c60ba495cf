#include "guide_source.h"

#include "core/platform/platform.h"
#include "xmltv_parse.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <zlib.h>

namespace velmora::xmltv {

namespace {

// The length of `data` without an unfinished UTF-8 sequence at its end.
size_t wholeCharacters(std::string_view data)
{
    for (size_t back = 1; back <= 3 && back <= data.size(); ++back) {
        const auto byte = static_cast<unsigned char>(data[data.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? data.size() - back : data.size();
    }
    return data.size();
}

// Passes a buffer on once it is full (or at the end). A full buffer is
// passed on up to the start of its last programme (or its last "<"); the
// rest starts the next one. So the parse is almost never handed markup or
// wanted text cut in two, and need not copy what it was given to join it
// with what follows; and every buffer holds whole characters, so that each
// can be checked for UTF-8 on its own.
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
    void finish() { flush(true); }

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
            else
                passed = wholeCharacters(std::string_view(m_buffer->data(), m_used));
        }
        m_carry.assign(m_buffer->data() + passed, m_used - passed);
        m_pipe.putFilled(std::move(*m_buffer), passed);
        m_buffer.reset();
    }

    // The last "<programme" within the buffer's last 64 kB, else its last "<".
    static size_t cutPoint(std::string_view data)
    {
        const size_t floor = data.size() > (64u << 10) ? data.size() - (64u << 10) : 0;
        size_t lastLt = 0;
        for (size_t end = data.size(); end > floor;) {
            const char* lt = platform::findLast(data.data() + floor, end - floor, '<');
            if (!lt)
                break;
            const size_t at = size_t(lt - data.data());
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
};

// Counts what was read from the file, for a caller that shows progress.
void counted(std::atomic<std::int64_t>* bytesRead, size_t got)
{
    if (bytesRead)
        bytesRead->fetch_add(std::int64_t(got), std::memory_order_relaxed);
}

void readInto(std::FILE* file, std::vector<char> first, ChunkPipe& pipe,
              std::atomic<std::int64_t>* bytesRead)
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
        counted(bytesRead, got);
        writer.wrote(got);
    }
    if (std::ferror(file))
        throw ParseError("the guide file cannot be read");
    writer.finish();
}

void inflateInto(std::FILE* file, std::vector<char> input, ChunkPipe& pipe,
                 std::atomic<std::int64_t>* bytesRead)
{
    z_stream stream{};
    // 15 window bits + 32: gzip or zlib header, detected.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        throw ParseError("the guide cannot be decompressed");
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
    ChunkWriter writer(pipe);
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    input.resize(pipe.bufferSize());
    for (;;) {
        if (stream.avail_in == 0) {
            const size_t got = std::fread(input.data(), 1, input.size(), file);
            if (got == 0)
                break; // the end of the file (a cut-off stream keeps what came)
            counted(bytesRead, got);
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

void readGuide(std::FILE* file, ChunkPipe& pipe, std::atomic<std::int64_t>* bytesRead)
{
    try {
        std::vector<char> first(pipe.bufferSize());
        first.resize(std::fread(first.data(), 1, first.size(), file));
        counted(bytesRead, first.size());
        const bool gzipped = first.size() >= 2 && static_cast<unsigned char>(first[0]) == 0x1F &&
                             static_cast<unsigned char>(first[1]) == 0x8B;
        if (gzipped)
            inflateInto(file, std::move(first), pipe, bytesRead);
        else
            readInto(file, std::move(first), pipe, bytesRead);
        pipe.close();
    } catch (...) {
        pipe.close(std::current_exception());
    }
}

} // namespace velmora::xmltv
