// libFuzzer target for the XML event reader and the guide rules on top of it.
// Any input must parse or fail with ParseError: no crash, no hang, the same
// events whether the bytes arrive whole or in two pieces, and the same rows
// from a file read in small pieces by the parsing threads as from memory.
#include "core/xmltv/xml_event_reader.h"
#include "core/xmltv/xmltv_parse.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {
struct Trace : velmora::xml::Handler
{
    std::string events;
    bool inText = false;
    void startElement(std::string_view name, const velmora::xml::Attributes& attributes) override
    {
        events += "<" + std::string(name);
        size_t at = 0;
        std::string_view attribute, raw;
        while (attributes.next(at, attribute, raw)) {
            events += "|" + std::string(attribute) + "=";
            velmora::xml::decodeText(raw, events);
        }
        inText = true;
    }
    void endElement(std::string_view name) override { events += "</" + std::string(name); }
    bool wantText() const override { return inText; }
    void text(std::string_view decoded) override { events += decoded; }
};
std::optional<velmora::xmltv::Guide> parsed(auto parse)
{
    try {
        return parse();
    } catch (const velmora::xmltv::ParseError&) {
        return std::nullopt;
    }
}

const std::string& scratchFile()
{
    static const std::string path = [] {
        char name[] = "/tmp/velmora-fuzz-XXXXXX";
        close(mkstemp(name));
        return std::string(name);
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Markup longer than the reader keeps is skipped when it spans pieces and
    // read when it comes whole: past that size the two ways may differ.
    const bool comparable = size <= velmora::xml::EventReader::kMaxMarkupBytes;
    const auto fromMemory = parsed([&] { return velmora::xmltv::parseXmltvBuffer(input, 0); });
    const bool gzipSignature = input.size() >= 2 && input[0] == '\x1f' && input[1] == '\x8b';
    std::FILE* file = gzipSignature ? nullptr : std::fopen(scratchFile().c_str(), "wb");
    if (file) { // (a file with the gzip signature is inflated, which memory is not)
        std::fwrite(input.data(), 1, input.size(), file);
        std::fclose(file);
        const size_t pieceBytes = 16 + size % 48;
        const auto fromFile =
            parsed([&] { return velmora::xmltv::parseXmltvFile(scratchFile(), 0, pieceBytes); });
        if (comparable && (fromMemory.has_value() != fromFile.has_value() ||
                           (fromMemory && !(*fromMemory == *fromFile))))
            std::abort();
    }
    Trace whole, split;
    velmora::xml::EventReader a(whole), b(split);
    a.feed(input);
    a.finish();
    const size_t cut = size / 2;
    b.feed(input.substr(0, cut));
    b.feed(input.substr(cut));
    b.finish();
    if (comparable && whole.events != split.events)
        std::abort();
    return 0;
}
