// libFuzzer target for the playlist reader. Any input must read or be told
// "not a playlist": no crash, no hang, and the same playlist whether the
// bytes arrive whole or in pieces of any size (lines run across them).
#include "core/playlist/m3u_parse.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string described(const velmora::m3u::Playlist& p)
{
    const auto opt = [&](velmora::m3u::Span span) {
        return span.size ? "=" + std::string(p.view(span)) : std::string("-");
    };
    std::string out = std::to_string(p.skipped) + "\n";
    for (const std::string& url : p.guideUrls)
        out += url + "\n";
    for (const velmora::m3u::Entry& e : p.entries) {
        out += opt(e.name) + "|" + opt(e.url) + "|" + velmora::m3u::kindText(e.kind) + "|" +
               opt(e.group) + opt(e.tvgId) + opt(e.userAgent) + opt(e.referrer) +
               opt(e.catchupSource) + opt(e.series) + std::to_string(e.season) +
               std::to_string(e.episode) + "\n";
        for (const std::string_view group : p.groupsOf(e))
            out += std::string(group) + ";";
    }
    return out;
}

std::optional<std::string> read(auto feed)
{
    velmora::m3u::Parser parser;
    feed(parser);
    try {
        return described(parser.finish());
    } catch (const velmora::m3u::NotAPlaylist&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto whole = read([&](velmora::m3u::Parser& p) { p.feed(input); });
    const size_t piece = 1 + size % 13;
    const auto pieces = read([&](velmora::m3u::Parser& p) {
        for (size_t at = 0; at < input.size(); at += piece)
            p.feed(input.substr(at, piece));
    });
    if (whole != pieces)
        std::abort();
    return 0;
}
