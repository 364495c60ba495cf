#include "xmltv_parse.h"

#include "core/platform/platform.h"
#include "guide_builder.h"
#include "guide_source.h"
#include "text_encoding.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <simdjson.h>
#include <thread>
#include <zlib.h>

namespace velmora::xmltv {

namespace {

// Two being parsed, one being filled, one to spare while pieces wait for
// the one before them.
constexpr size_t kBuffers = 4;
// The parse is background work: it yields to the interface, to playback
// (a guide often loads while a channel plays) and to the inflating.
constexpr int kParserNice = 10;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The reading of one piece of the file, and the state it ends in.
struct PieceParse
{
    PieceParse(std::int64_t cutoffMs, TextArena& text) : builder(cutoffMs, text), reader(builder) {}
    // Whether what follows can be read without this piece: it did not end
    // inside markup, wanted text or a programme.
    bool endsBetweenProgrammes() const { return !reader.holdsBack() && !builder.insideProgramme(); }

    GuideBuilder builder;
    xml::EventReader reader;
};

// Puts the pieces' rows into the guide in file order, whatever the order in
// which the parsing threads finish them. Each piece is first read from a
// fresh start, betting that the one before it ended between programmes, as
// nearly every piece does since they are cut before a "<programme". When
// the bet fails (a cut inside a comment, say), the piece is read again,
// going on from the state the one before it ended in.
class PieceJoiner
{
public:
    explicit PieceJoiner(ChunkPipe& pipe) : m_pipe(pipe) {}

    // `converted` holds the piece as UTF-8 when it was written in another
    // encoding; it is empty otherwise.
    void deliver(std::unique_ptr<PieceParse> parse, ChunkPipe::Filled piece, std::string converted)
    {
        std::lock_guard lock(m_mutex);
        const size_t index = piece.index;
        m_waiting.emplace(index, Waiting{std::move(parse), std::move(piece), std::move(converted)});
        while (!m_waiting.empty() && m_waiting.begin()->first == m_next) {
            Waiting next = std::move(m_waiting.begin()->second);
            m_waiting.erase(m_waiting.begin());
            if (m_last && !m_last->endsBetweenProgrammes()) {
                m_last->builder.keepTextIn(m_text);
                m_last->reader.feed(next.text());
            } else {
                m_last = std::move(next.parse);
            }
            m_guide.append(m_last->builder.takeRuns());
            m_pipe.giveBack(std::move(next.piece.buffer));
            ++m_next;
        }
    }

    // Once every piece has been delivered.
    Guide finish()
    {
        if (m_last) {
            m_last->builder.keepTextIn(m_text);
            m_last->reader.finish();
            m_guide.append(m_last->builder.takeRuns());
        }
        m_guide.keepText(std::move(m_text));
        return std::move(m_guide);
    }

private:
    struct Waiting
    {
        std::unique_ptr<PieceParse> parse;
        ChunkPipe::Filled piece;
        std::string converted;
        std::string_view text() const
        {
            return converted.empty() ? std::string_view(piece.buffer.data(), piece.used)
                                     : std::string_view(converted);
        }
    };

    ChunkPipe& m_pipe;
    std::mutex m_mutex;
    std::map<size_t, Waiting> m_waiting;
    size_t m_next = 0;
    std::unique_ptr<PieceParse> m_last;
    Guide m_guide;
    TextArena m_text; // for pieces read again
};

// A piece that is not UTF-8, in a guide read as UTF-8.
struct NotUtf8
{
};

// Reads the pieces as UTF-8, or converted from `encoding` when it is not.
void parsePieces(ChunkPipe& pipe, PieceJoiner& joiner, std::int64_t cutoffMs, TextArena& text,
                 Encoding encoding)
{
    while (std::optional<ChunkPipe::Filled> piece = pipe.takeFilled()) {
        std::string_view bytes(piece->buffer.data(), piece->used);
        std::string converted;
        if (encoding != Encoding::Utf8) {
            appendAsUtf8(bytes, encoding, converted);
            bytes = converted;
        } else if (!simdjson::validate_utf8(bytes.data(), bytes.size())) {
            // Checked here rather than while reading, which is the slower
            // side when the file is compressed.
            throw NotUtf8{};
        }
        auto parse = std::make_unique<PieceParse>(cutoffMs, text);
        parse->reader.feed(bytes);
        joiner.deliver(std::move(parse), std::move(*piece), std::move(converted));
    }
}

// The first bytes of the file, inflated when it is compressed.
std::string headOf(const std::string& path)
{
    std::string head(kDeclarationBytes, '\0');
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return {};
    size_t used = 0;
    while (used < head.size()) {
        const int got = gzread(file, head.data() + used, unsigned(head.size() - used));
        if (got <= 0)
            break;
        used += size_t(got);
    }
    gzclose(file);
    head.resize(used);
    return head;
}

Guide parseFileOnce(const std::string& path, std::int64_t cutoffMs, size_t pieceBytes,
                    std::atomic<std::int64_t>* bytesRead, Encoding encoding)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ParseError("the guide file cannot be read");

    // Reading (and decompressing) on this thread, parsing on two more. When
    // the file is compressed, inflating is the slower side: the parsing
    // threads yield to it, and take what it leaves of the second core.
    ChunkPipe pipe(kBuffers, std::max<size_t>(pieceBytes, 16));
    PieceJoiner joiner(pipe);
    std::array<TextArena, 2> texts;
    std::array<std::exception_ptr, 2> failures;
    std::vector<std::thread> parsers;
    for (size_t i = 0; i < texts.size(); ++i) {
        parsers.emplace_back([&, i] {
            platform::lowerThreadPriority(kParserNice);
            try {
                parsePieces(pipe, joiner, cutoffMs, texts[i], encoding);
            } catch (...) {
                failures[i] = std::current_exception();
                pipe.stop();
            }
        });
    }
    readGuide(file.get(), pipe, bytesRead);
    for (std::thread& parser : parsers)
        parser.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    Guide guide = joiner.finish();
    for (TextArena& text : texts)
        guide.keepText(std::move(text));
    guide.sortByStart();
    guide.endOpenProgrammes(cutoffMs);
    return guide;
}

} // namespace

Guide parseXmltvBuffer(std::string_view xml, std::int64_t cutoffMs)
{
    // Bytes that are UTF-8 are read as such whatever the declaration says
    // (guides declared Latin-1 often hold UTF-8).
    std::string converted;
    if (!simdjson::validate_utf8(xml.data(), xml.size())) {
        const Encoding declared = declaredEncoding(xml);
        if (declared == Encoding::Utf8)
            throw ParseError("the guide is not UTF-8 text");
        appendAsUtf8(xml, declared, converted);
        xml = converted;
    }
    TextArena text;
    GuideBuilder builder(cutoffMs, text);
    xml::EventReader reader(builder);
    reader.feed(xml);
    reader.finish();
    Guide guide;
    guide.append(builder.takeRuns());
    guide.keepText(std::move(text));
    guide.sortByStart();
    guide.endOpenProgrammes(cutoffMs);
    return guide;
}

Guide parseXmltvFile(const std::string& path, std::int64_t cutoffMs, size_t pieceBytes,
                     std::atomic<std::int64_t>* bytesRead)
{
    // Read as UTF-8 first, as nearly every guide is. One that is not is read
    // again whole in the encoding it declares, so that all of it is read one
    // way, as it is from memory.
    try {
        return parseFileOnce(path, cutoffMs, pieceBytes, bytesRead, Encoding::Utf8);
    } catch (const NotUtf8&) {
    }
    const Encoding declared = declaredEncoding(headOf(path));
    if (declared == Encoding::Utf8)
        throw ParseError("the guide is not UTF-8 text");
    if (bytesRead)
        bytesRead->store(0, std::memory_order_relaxed);
    return parseFileOnce(path, cutoffMs, pieceBytes, bytesRead, declared);
}

} // namespace velmora::xmltv
