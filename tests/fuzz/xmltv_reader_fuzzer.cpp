// libFuzzer target for the XML event reader and the guide rules on top of it.
// Any input must parse or fail with ParseError: no crash, no hang, and the
// same rows whether the bytes arrive whole or in two pieces.
#include "core/xmltv/xml_event_reader.h"
#include "core/xmltv/xmltv_parse.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
struct Trace : velmora::xml::Handler
{
    std::string events;
    bool inText = false;
    void startElement(std::string_view name, const velmora::xml::Attributes& attributes) override
    {
        std::string value;
        attributes.get("channel", value);
        events += "<" + std::string(name) + "|" + value;
        inText = true;
    }
    void endElement(std::string_view name) override { events += "</" + std::string(name); }
    bool wantText() const override { return inText; }
    void text(std::string_view decoded) override { events += decoded; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        velmora::xmltv::parseXmltvBuffer(input, 0);
    } catch (const velmora::xmltv::ParseError&) {
    }
    Trace whole, split;
    velmora::xml::EventReader a(whole), b(split);
    a.feed(input);
    a.finish();
    const size_t cut = size / 2;
    b.feed(input.substr(0, cut));
    b.feed(input.substr(cut));
    b.finish();
    if (whole.events != split.events)
        std::abort();
    return 0;
}
