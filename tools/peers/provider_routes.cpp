// The provider's Xtream Codes panel: the player API and the stream URLs.
#include "peers_context.h"

#include <algorithm>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <optional>
#include <thread>

namespace velmora::peers {

namespace {

// Answers as a provider's panel: JSON for the player API, and media files or an endless-looking
// live stream for the stream addresses. A stream request passes the same steps in order: the
// account, whether the media are ready, whether the catalogue has the item, and then serveFile or
// serveLive. The checks write their own error response, so a handler just returns when one fails.
// The bodies are produced by callbacks that run after the handler has returned, so what they use
// is held by shared pointers or belongs to the context, which must outlive the server. Faults
// looked up by request path can end or silence a stream part way.
constexpr const char* kJson = "application/json";

// Tells a missing parameter from an empty one, which get_param_value alone cannot: "?action="
// gives an empty string here, and no action at all gives nullopt.
std::optional<std::string> param(const httplib::Request& request, const char* key)
{
    if (!request.has_param(key))
        return std::nullopt;
    return request.get_param_value(key);
}

// Takes the whole text or nothing: "12" gives 12, while "12abc" stops after 2 of 5 characters and
// gives nullopt. Empty text and numbers too large for long long make stoll throw, which ends as
// nullopt too. A minus sign is accepted, so callers check the range themselves.
std::optional<long long> number(const std::string& text)
{
    try {
        size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used == text.size())
            return value;
    } catch (...) {
    }
    return std::nullopt;
}

// Declared ahead because accountJson uses it before its definition.
std::string utcText(std::int64_t seconds);

std::string accountJson(const httplib::Request& request, const ProviderAccount& account)
{
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const bool expired = account.status == "Expired";
    // The date agrees with the status: three days ago for an expired account, 180 days ahead for
    // any other.
    const long long expiry = expired ? now - 86400 * 3 : now + 86400 * 180;
    std::string out;
    out += R"({"user_info":{"username":")" + account.username + R"(","message":"Welcome",)";
    out += R"("auth":1,"status":")" + account.status + "\",";
    // The two kinds of panel: counts and dates as strings, or as numbers.
    if (account.trial) {
        // A trial account gets bare numbers, such as "is_trial":1, and the others get
        // "is_trial":"0". A client has to read both, so the two branches should keep the same
        // keys.
        out += R"("exp_date":)" + std::to_string(expiry) +
               R"(,"is_trial":1,"active_cons":0,"max_connections":)" +
               std::to_string(account.maxConnections) + ",";
    } else {
        out += R"("exp_date":")" + std::to_string(expiry) +
               R"(","is_trial":"0","active_cons":"0","max_connections":")" +
               std::to_string(account.maxConnections) + "\",";
    }
    out += R"("created_at":"1600000000","allowed_output_formats":["m3u8","ts"]},)";
    // The port this request came in on, so the answer holds whichever port the server was given.
    const std::string port = std::to_string(request.local_port);
    out += R"("server_info":{"url":"127.0.0.1","port":")" + port + R"(","https_port":"443",)";
    out += R"("server_protocol":"http","rtmp_port":"8880","timezone":"UTC",)";
    out += R"("timestamp_now":)" + std::to_string(now) + R"(,"time_now":")" + utcText(now) + "\"}}";
    return out;
}

std::string utcText(std::int64_t seconds)
{
    // gmtime_r fills the caller's own struct, where gmtime would share one between the server's
    // threads. The text is 19 characters long for a four-digit year: 0 gives "1970-01-01
    // 00:00:00".
    const std::time_t time = seconds;
    std::tm tm{};
    gmtime_r(&time, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

// Writes the programmes in the order given and filters nothing; the caller has already chosen the
// window and the limit. An empty list gives {"epg_listings":[]}, the same answer playerApi gives
// for an unknown channel.
std::string listingsJson(const LiveChannel& channel, const std::vector<Programme>& programmes,
                         std::int64_t now)
{
    std::string out = R"({"epg_listings":[)";
    bool first = true;
    int index = 0;
    for (const Programme& programme : programmes) {
        if (!first)
            out += ',';
        first = false;
        // Channel 12 numbers its rows 12000, 12001, 12002, so rows of different channels stay
        // apart while a list has no more than 1000 rows.
        out += R"({"id":")" + std::to_string(channel.id * 1000 + index++) + R"(",)";
        out += R"("epg_id":")" + channel.epgId() + R"(","lang":"en",)";
        // Base64 has no quotes, backslashes or line breaks, so the texts need no JSON escaping.
        out += R"("title":")" + base64(programme.title) + R"(",)";
        out += R"("description":")" + base64(programme.description) + R"(",)";
        out += R"("start":")" + utcText(programme.start) + R"(","end":")" +
               utcText(programme.stop) + R"(",)";
        out += R"("channel_id":")" + channel.epgId() + R"(",)";
        out += R"("start_timestamp":")" + std::to_string(programme.start) + R"(",)";
        out += R"("stop_timestamp":")" + std::to_string(programme.stop) + R"(",)";
        // The start counts and the stop does not: a programme from 1000 to 1600 is playing at 1000
        // and at 1599, but at 1600 the one that follows takes over, so adjoining programmes are
        // never both marked.
        out += R"("now_playing":)" +
               std::string(programme.start <= now && now < programme.stop ? "1" : "0") +
               R"(,"has_archive":)" + (channel.archive() ? "1" : "0") + "}";
    }
    out += "]}";
    return out;
}

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The account is looked up before anything else, and the action then picks the answer. Every path
// sets a body and leaves the status alone, so errors show in the JSON and not in the HTTP status.
void playerApi(const PeersContext& context, const httplib::Request& request,
               httplib::Response& response)
{
    const auto* account =
        context.account(request.get_param_value("username"), request.get_param_value("password"));
    const auto action = param(request, "action");
    if (!account) {
        // Panels answer bad credentials with 200 and "auth" 0 for the account
        // check, and with an empty list for catalogue actions.
        response.set_content(action ? "[]" : R"({"user_info":{"auth":0}})", kJson);
        return;
    }
    const Catalogue& catalogue = context.catalogue;
    // Stays nullopt when the client names no category, and is passed on as text without being
    // parsed here.
    const auto categoryId = param(request, "category_id");
    if (!action) {
        response.set_content(accountJson(request, *account), kJson);
    } else if (*action == "get_live_categories") {
        response.set_content(catalogue.categoriesJson(Kind::Live), kJson);
    } else if (*action == "get_vod_categories") {
        response.set_content(catalogue.categoriesJson(Kind::Vod), kJson);
    } else if (*action == "get_series_categories") {
        response.set_content(catalogue.categoriesJson(Kind::Series), kJson);
    } else if (*action == "get_live_streams") {
        response.set_content(catalogue.liveStreamsJson(categoryId), kJson);
    } else if (*action == "get_vod_streams") {
        response.set_content(catalogue.vodStreamsJson(categoryId), kJson);
    } else if (*action == "get_series") {
        response.set_content(catalogue.seriesJson(categoryId), kJson);
    } else if (*action == "get_vod_info") {
        // A missing or malformed id becomes -1, so it takes the same path as an id that is looked
        // up and not found.
        response.set_content(
            catalogue.vodInfoJson(number(request.get_param_value("vod_id")).value_or(-1)), kJson);
    } else if (*action == "get_series_info") {
        response.set_content(
            catalogue.seriesInfoJson(number(request.get_param_value("series_id")).value_or(-1)),
            kJson);
    } else if (*action == "get_simple_data_table" || *action == "get_short_epg") {
        const auto* channel =
            catalogue.channel(number(request.get_param_value("stream_id")).value_or(-1));
        if (!channel) {
            response.set_content(R"({"epg_listings":[]})", kJson);
            return;
        }
        // Taken once, so that the window of programmes and the now_playing marks agree on the
        // time.
        const std::int64_t now = nowSeconds();
        std::vector<Programme> programmes;
        if (*action == "get_simple_data_table") {
            // Channels without a guide id have nothing in the full table, so
            // clients fall back to the short listing.
            if (!channel->epgId().empty())
                programmes = catalogue.programmes(*channel, now - 86400, now + 86400);
        } else {
            programmes = catalogue.programmes(*channel, now, now + 86400);
            // No limit, or one that is not a number, means 4. With 10 programmes, limit=2 keeps
            // the first 2, limit=0 keeps none, and a negative limit keeps all 10. The sign is
            // tested before the cast to size_t, which would turn -1 into a huge size.
            const auto limit = number(request.get_param_value("limit")).value_or(4);
            if (limit >= 0 && (long long)programmes.size() > limit)
                programmes.resize(size_t(limit));
        }
        response.set_content(listingsJson(*channel, programmes, now), kJson);
    } else {
        // Panels answer an action they do not know with the account.
        response.set_content(accountJson(request, *account), kJson);
    }
}

// Serves a file with Range support, read in chunks as the client takes them.
// `fault`: after that many seconds of the file's `seconds` of media (as far
// as bytes tell) the connection is cut (Drop) or stays open silent (Stall).
void serveFile(PeersContext& context, httplib::Response& response, const std::string& path,
               const char* type, double seconds = 0, std::optional<Fault> fault = std::nullopt)
{
    // Set for both types of fault; `stall` then decides what happens once the point is reached.
    const std::optional<int> dropAfter =
        fault ? std::optional<int>(fault->value) : std::optional<int>();
    const bool stall = fault && fault->type == Fault::Type::Stall;
    // Shared because the content provider below reads from it after this function has returned.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*file) {
        response.status = 404;
        return;
    }
    file->seekg(0, std::ios::end);
    const size_t size = size_t(file->tellg());
    // Seconds become bytes in proportion: a fault at 10 s of a 30 s file of 3,000,000 bytes cuts
    // at 1,000,000. A fault beyond the end is held to the whole file and so has no effect. Without
    // a known length, `seconds` stays 0 and the file is served whole.
    const size_t cut = dropAfter && seconds > 0
                           ? size_t(double(size) * std::min(1.0, *dropAfter / seconds))
                           : size;
    // The full size is announced even when a cut is planned, so the client can tell that the body
    // ended too soon.
    response.set_content_provider(
        size, type,
        [file, cut, stall, &context](size_t offset, size_t length, httplib::DataSink& sink) {
            // `offset` counts from the start of the file, also for a Range request, so a client
            // that resumes beyond the cut meets the same fault again.
            if (offset >= cut && stall) {
                // The provider is called again as long as it returns true. The sleep keeps that
                // from spinning, and the test of `stopping` lets the server shut down while a
                // client still waits.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return !context.stopping && sink.is_writable(); // open, and silent
            }
            if (offset >= cut)
                return false; // the connection drops
            // The checks above ensure offset < cut, so the subtraction cannot wrap. With a cut at
            // 1,000,000 and the offset at 786,432, the chunk is the remaining 213,568 bytes and
            // not 256 KiB.
            std::vector<char> buffer(std::min<size_t>({length, 256 * 1024, cut - offset}));
            // A read that met the end of the file leaves the fail bit set, and seekg does nothing
            // on a stream in that state.
            file->clear();
            file->seekg(std::streamoff(offset));
            file->read(buffer.data(), std::streamsize(buffer.size()));
            const auto got = size_t(file->gcount());
            // Reading nothing ends the transfer. Returning true without progress would have the
            // provider called again for the same offset.
            return got > 0 && sink.write(buffer.data(), got);
        });
}

// A live channel: the clip looped for an hour, sent at a live pace after a
// few seconds of lead so that players start at once.
void serveLive(PeersContext& context, httplib::Response& response,
               std::optional<int> dropAfter = std::nullopt)
{
    std::ifstream file(context.media->live, std::ios::binary);
    auto clip = std::make_shared<std::string>(std::istreambuf_iterator<char>(file),
                                              std::istreambuf_iterator<char>());
    // Covers a missing file as well as an empty one, and keeps the modulo by the clip's size below
    // from dividing by zero.
    if (clip->empty()) {
        response.status = 404;
        return;
    }
    const auto started = Clock::now();
    // The clip counts as 30 seconds long, so the 120 rounds below make 3600 seconds. A clip of
    // another length would be sent at the wrong pace.
    const double bytesPerSecond = double(clip->size()) / 30.0;
    response.set_chunked_content_provider(
        "video/mp2t", [clip, started, bytesPerSecond, dropAfter,
                       &context](size_t offset, httplib::DataSink& sink) {
            // done() closes the chunked body properly, so the client sees a normal end, where
            // returning false breaks the connection.
            if (offset >= clip->size() * 120 || context.stopping) {
                sink.done();
                return true;
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            // Measured by the clock since the request, unlike serveFile, which goes by the
            // position in the file.
            if (dropAfter && seconds >= *dropAfter)
                return false; // the provider's stream goes away mid-play
            // Bytes sent may run 6 seconds ahead of the clock. With 100,000 bytes a second,
            // 600,000 may go out at once and 1,600,000 by the tenth second. Beyond that it waits
            // in short sleeps, and checks that the client is still there.
            if (double(offset) > bytesPerSecond * (seconds + 6.0)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.is_writable();
            }
            // A chunk stops at the clip's end, and the next one starts again from its beginning.
            // With a clip of 3,000,000 bytes, offset 2,990,000 sends 10,000 bytes, and offset
            // 3,000,000 is position 0.
            const size_t at = offset % clip->size();
            const size_t length = std::min<size_t>(64 * 1024, clip->size() - at);
            return sink.write(clip->data() + at, length);
        });
}

// Stream addresses refuse a wrong account with 403, unlike the player API, which answers 200. On
// false the response is complete and the caller must leave it as it is.
bool credentialsOk(const PeersContext& context, httplib::Response& response,
                   const std::string& user, const std::string& pass)
{
    if (context.account(user, pass))
        return true;
    response.status = 403;
    response.set_content("Forbidden", "text/plain");
    return false;
}

bool mediaOk(const PeersContext& context, httplib::Response& response)
{
    // The acquire load pairs with a release store of the flag: what was written before that store
    // can be seen once this reads true. The handlers therefore call this before they touch
    // context.media.
    if (context.mediaReady.load(std::memory_order_acquire))
        return true;
    // 503 tells the client to try again later, while the 404 below is final.
    if (context.mediaPending) {
        response.status = 503;
        response.set_content("the media are still being made", "text/plain");
        return false;
    }
    response.status = 404;
    response.set_content("no media (started with --no-media)", "text/plain");
    return false;
}

} // namespace

// The patterns must match the whole path, and their groups are used by number, so an added group
// shifts the ones after it. The checks run account first, so a wrong account gets 403 even while
// the media are not ready.
void addProviderRoutes(httplib::Server& server, PeersContext& context)
{
    server.Get("/player_api.php",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   playerApi(context, request, response);
               });

    server.Get(
        R"(/live/([^/]+)/([^/]+)/(\d+)\.(ts|m3u8))",
        [&context](const httplib::Request& request, httplib::Response& response) {
            if (!credentialsOk(context, response, request.matches[1].str(), request.matches[2]) ||
                !mediaOk(context, response))
                return;
            if (!context.catalogue.channel(std::stoll(request.matches[3].str()))) {
                response.status = 404;
                return;
            }
            serveLive(context, response, context.faults.dropAfter(request.path));
        });

    server.Get(R"(/movie/([^/]+)/([^/]+)/(\d+)\.(\w+))", [&context](const httplib::Request& request,
                                                                    httplib::Response& response) {
        if (!credentialsOk(context, response, request.matches[1].str(), request.matches[2]) ||
            !mediaOk(context, response))
            return;
        if (!context.catalogue.movie(std::stoll(request.matches[3].str()))) {
            response.status = 404;
            return;
        }
        // The extension picks the file, and the length given has to fit that file, because
        // serveFile turns a fault's seconds into bytes with it. A fault at 32 s cuts the mkv at a
        // tenth of its bytes, but leaves the 30 s mp4 whole.
        const bool mkv = request.matches[4] == "mkv";
        serveFile(context, response, mkv ? context.media->movieLong : context.media->movieShort,
                  mkv ? "video/x-matroska" : "video/mp4", mkv ? 320 : 30,
                  context.faults.mediaFault(request.path));
    });

    server.Get(R"(/series/([^/]+)/([^/]+)/(\d+)\.(\w+))", [&context](
                                                              const httplib::Request& request,
                                                              httplib::Response& response) {
        if (!credentialsOk(context, response, request.matches[1].str(), request.matches[2]) ||
            !mediaOk(context, response))
            return;
        // The first part is the show's id. A number that cannot be split, or whose show is not in
        // the catalogue, is a 404.
        const auto parts = Catalogue::splitEpisodeId(std::stoll(request.matches[3].str()));
        if (!parts || !context.catalogue.show(std::get<0>(*parts))) {
            response.status = 404;
            return;
        }
        const bool mkv = request.matches[4] == "mkv";
        serveFile(context, response, mkv ? context.media->episodeMkv : context.media->episodeMp4,
                  mkv ? "video/x-matroska" : "video/mp4", 20,
                  context.faults.mediaFault(request.path));
    });

    server.Get("/streaming/timeshift.php", [&context](const httplib::Request& request,
                                                      httplib::Response& response) {
        if (!credentialsOk(context, response, request.get_param_value("username"),
                           request.get_param_value("password")) ||
            !mediaOk(context, response))
            return;
        const auto* channel =
            context.catalogue.channel(number(request.get_param_value("stream")).value_or(-1));
        const auto minutes = number(request.get_param_value("duration"));
        // The start is checked by its length alone: YYYY-MM-DD:HH-MM has 16 characters. Neither
        // start nor duration changes what is sent, which is the live clip from its beginning.
        if (!channel || !channel->archive() || !minutes || *minutes < 1 ||
            request.get_param_value("start").size() != 16) {
            response.status = 404;
            return;
        }
        serveFile(context, response, context.media->live, "video/mp2t");
    });
    // The same archive as a path, as panels also write it (playlists' "xc"
    // catch-up): /timeshift/USER/PASS/MINUTES/YYYY-MM-DD:HH-MM/ID.ts
    server.Get(
        R"(/timeshift/([^/]+)/([^/]+)/(\d+)/(\d{4}-\d{2}-\d{2}:\d{2}-\d{2})/(\d+)\.(\w+))",
        [&context](const httplib::Request& request, httplib::Response& response) {
            if (!credentialsOk(context, response, request.matches[1].str(), request.matches[2]) ||
                !mediaOk(context, response))
                return;
            const auto* channel =
                context.catalogue.channel(number(request.matches[5].str()).value_or(-1));
            // The pattern lets through digits alone, so this fails for a number too large for long
            // long; 0 minutes is refused below.
            const auto minutes = number(request.matches[3].str());
            if (!channel || !channel->archive() || !minutes || *minutes < 1) {
                response.status = 404;
                return;
            }
            serveFile(context, response, context.media->live, "video/mp2t");
        });
}

} // namespace velmora::peers
