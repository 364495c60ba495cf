// The metadata catalogue (titles to IMDb-style ids) and the subtitle add-on
// (subtitle lists per id, and the subtitle files themselves).
#include "peers_context.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace velmora::peers {

using json = nlohmann::ordered_json;

namespace {

// Builds a fixed SRT file: 30 cues, each four seconds long, starting ten seconds apart from second
// 1. The same id and language give the same text, and both appear in each cue, so a client can
// show which file it really loaded.
std::string subtitleText(const std::string& id, const std::string& language)
{
    std::string text;
    for (int i = 0; i < 30; ++i) {
        char cue[200];
        const int start = 1 + i * 10;
        // Seconds are split into minutes and seconds: for i = 6, start is 61, giving 00:01:01,000
        // --> 00:01:05,000. The hour can stay 00 because the last cue (i = 29) ends at second 295,
        // or 00:04:55.
        std::snprintf(cue, sizeof cue, "%d\n00:%02d:%02d,000 --> 00:%02d:%02d,000\n", i + 1,
                      start / 60, start % 60, (start + 4) / 60, (start + 4) % 60);
        text += cue;
        // The escaped bytes are a UTF-8 dash, and the blank line after the text ends the cue.
        text += "[" + language + "] " + id + " \xe2\x80\x94 line " + std::to_string(i + 1) + "\n\n";
    }
    return text;
}

bool validSubtitleId(const std::string& id)
{
    // "tt" and digits, optionally ":season:episode".
    if (id.size() < 3 || id.rfind("tt", 0) != 0)
        return false;
    // The cast matters because std::isdigit is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    return std::all_of(id.begin() + 2, id.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == ':';
    });
}

} // namespace

void addAddonRoutes(httplib::Server& server, PeersContext& context)
{
    server.Get(R"(/catalog/(movie|series)/top/search=(.*)\.json)",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   const bool series = request.matches[1] == "series";
                   // Passing false keeps a plus sign in the title as a plus instead of turning it
                   // into a space.
                   const std::string title = httplib::detail::decode_url(request.matches[2], false);
                   json metas = json::array();
                   // The pattern also matches an empty search, which skips the lookup and answers
                   // with an empty "metas" array.
                   if (!title.empty()) {
                       for (const auto& [id, name] : context.catalogue.searchTitles(series, title))
                           metas.push_back(
                               {{"id", id}, {"type", series ? "series" : "movie"}, {"name", name}});
                   }
                   response.set_content(json{{"metas", metas}}.dump(), "application/json");
               });

    // The add-on's base URL carries one configuration segment before /subtitles.
    server.Get(
        R"((?:/[^/]+)?/subtitles/(movie|series)/([^/]+)\.json)",
        [&context](const httplib::Request& request, httplib::Response& response) {
            const std::string id = httplib::detail::decode_url(request.matches[2], false);
            json subtitles = json::array();
            // An id that fails the check still gets a 200 answer, with an empty list.
            if (validSubtitleId(id)) {
                const std::string base = context.baseUrl + "/subfiles/" + id;
                // The French link goes through /wrap, so the whole target URL is percent-encoded
                // to survive as one query value.
                const std::string wrapped =
                    context.baseUrl +
                    "/wrap?from=" + httplib::detail::encode_query_param(base + ".fre.srt.gz");
                subtitles.push_back({{"id", "1"},
                                     {"url", base + ".eng.srt"},
                                     {"lang", "eng"},
                                     {"label", "English"}});
                subtitles.push_back({{"id", "2"},
                                     {"url", wrapped},
                                     {"lang", "fre"},
                                     {"fileName", "Feature.2019.FRENCH.srt"}});
                subtitles.push_back({{"id", "3"},
                                     {"url", base + ".hin.srt"},
                                     {"lang", "hin"},
                                     {"releaseName", "Feature.2019.WEB.HI"}});
                subtitles.push_back({{"id", "4"}, {"url", base + ".ger.srt.gz"}, {"lang", "ger"}});
            }
            response.set_content(json{{"subtitles", subtitles}}.dump(), "application/json");
        });

    // For /subfiles/tt12:1:2.fre.srt.gz the groups are "tt12:1:2", "fre" and ".gz".
    server.Get(R"(/subfiles/([^/]+)\.(\w{3})\.srt(\.gz)?)",
               [](const httplib::Request& request, httplib::Response& response) {
                   const std::string text = subtitleText(
                       httplib::detail::decode_url(request.matches[1], false), request.matches[2]);
                   // The compressed bytes are sent as the file itself, with no Content-Encoding,
                   // so the client has to unpack them.
                   if (request.matches[3].matched)
                       response.set_content(gzip(text), "application/gzip");
                   else
                       response.set_content(text, "application/x-subrip; charset=utf-8");
               });

    // Some add-ons hand out links through a redirector; it only leads back here.
    server.Get("/wrap", [&context](const httplib::Request& request, httplib::Response& response) {
        const std::string target = request.get_param_value("from");
        // The slash belongs to the prefix: without it, a base ending in port 80 would also accept
        // port 8080. A missing parameter reads as an empty string and gets the 400 too.
        if (target.rfind(context.baseUrl + "/", 0) != 0) {
            response.status = 400;
            return;
        }
        response.set_redirect(target);
    });
}

} // namespace velmora::peers
