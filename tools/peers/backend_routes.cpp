// The product backend under /v1: server list, phone sign-in, cloud profiles
// and their libraries, token refresh and the backend's live channel list.
#include "peers_context.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace velmora::peers {

using json = nlohmann::ordered_json;

namespace {

// A braced argument such as {{"ok", true}} becomes a JSON object, because a list of pairs whose
// first parts are strings is read as members. `json` is the ordered type here, so members go out
// in the order they are written.
void reply(httplib::Response& response, const json& body, int status = 200)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

// Gives failures one shape, {"error": message}. It returns nothing, so a handler can write `return
// error(...)` to answer and leave in one statement.
void error(httplib::Response& response, int status, const std::string& message)
{
    reply(response, json{{"error", message}}, status);
}

// The request's JSON object body, or none (and a 400 sent).
std::optional<json> objectBody(const httplib::Request& request, httplib::Response& response)
{
    // The third argument turns parser exceptions off: malformed or empty text comes back as a
    // discarded value instead. A valid array such as [1] parses but is refused too, because the
    // handlers look members up by name.
    auto body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        error(response, 400, "expected a JSON object");
        return std::nullopt;
    }
    return body;
}

// contains() has to come first, since operator[] on a const object is undefined for a missing key.
// Handlers call this before converting a member to std::string, because converting a number or
// null would throw.
bool stringField(const json& body, const char* key)
{
    return body.contains(key) && body[key].is_string();
}

// Shared by signup and login, so both answer with the same two members; the user name is left out.
json profileAnswer(const BackendStore::Profile& profile)
{
    return json{{"profileId", profile.id}, {"displayName", profile.displayName}};
}

// The profile named by "x-profile-id", or none (and a 401 sent).
std::optional<BackendStore::Profile>
callerProfile(PeersContext& context, const httplib::Request& request, httplib::Response& response)
{
    const std::string id = request.get_header_value("x-profile-id");
    // An empty or absent header skips the store lookup and ends in the same 401 as an id the store
    // does not know. On none the response is already filled in, so callers must return at once.
    auto profile = id.empty() ? std::nullopt : context.store->profile(id);
    if (!profile)
        error(response, 401, "unknown profile");
    return profile;
}

// What a profile without a stored library gets. array() and object() are spelled out so that the
// members serialise as [] and {}; a default json value would be null.
json emptyLibrary()
{
    return json{{"watching", json::array()},
                {"positions", json::object()},
                {"favorites", json::array()},
                {"collections", json::object()}};
}

// Groups the channels with one pass over all of them per category, which keeps catalogue order
// inside each group. A category without channels still gets an empty array under its key.
json liveChannels(const PeersContext& context)
{
    json categories = json::array();
    json byCategory = json::object();
    for (const Category& category : context.catalogue.categories(Kind::Live)) {
        // The id is a number here but text in categoryId and in the keys of channelsByCategory, so
        // category 3 appears both as 3 and as "3". JSON object keys can only be strings.
        categories.push_back({{"id", category.id}, {"name", category.name}, {"type", "live"}});
        json channels = json::array();
        for (const LiveChannel& channel : context.catalogue.channels()) {
            if (channel.categoryId != category.id)
                continue;
            // Channel 1000 gets a streamUrl ending in 1000.ts. For epgChannelId both choices are
            // wrapped in json, because the conditional operator needs one common type for null and
            // text.
            channels.push_back(
                {{"id", channel.id},
                 {"name", channel.name},
                 {"streamUrl",
                  context.baseUrl + "/live/demo/demo/" + std::to_string(channel.id) + ".ts"},
                 {"logoUrl", nullptr},
                 {"epgChannelId", channel.epgId().empty() ? json(nullptr) : json(channel.epgId())},
                 {"categoryId", std::to_string(category.id)},
                 {"tvArchive", channel.archive()}});
        }
        byCategory[std::to_string(category.id)] = channels;
    }
    return json{{"categories", categories}, {"channelsByCategory", byCategory}};
}

} // namespace

// The entries differ in which fields they carry, so a reader of the list has to cope with keys
// that are absent as well as null.
std::string serverProfilesJson(const PeersContext& context, bool activeOnly)
{
    const std::string& base = context.baseUrl;
    // Both spellings of the keys, as different backend versions send them.
    json profiles = json::array();
    profiles.push_back({{"id", "velmora-main"},
                        {"title", "Velmora Main"},
                        {"hostUrl", base},
                        {"isDefault", true},
                        {"epgUrl", base + "/guide/epg.xml.gz"},
                        {"status", "active"},
                        {"priority", 1},
                        {"region", "EU"}});
    // Snake-case keys, a host with a trailing slash and a null region. There is no status, yet the
    // entry stays in the list when activeOnly is set, because that flag affects just the last
    // block.
    profiles.push_back({{"id", "velmora-backup"},
                        {"title", "Velmora Backup"},
                        {"host_url", base + "/"},
                        {"is_default", false},
                        {"epg_url", base + "/guide/epg.xml"},
                        {"priority", 2},
                        {"region", nullptr}});
    // A null epgUrl says there is no guide; the playlist entry below leaves the key out
    // altogether.
    profiles.push_back({{"id", "velmora-noguide"},
                        {"title", "Velmora (no guide)"},
                        {"hostUrl", base},
                        {"epgUrl", nullptr}});
    // The demo account's playlist, as a provider that hands out only a link.
    profiles.push_back({{"id", "velmora-playlist"},
                        {"title", "Velmora Playlist (M3U)"},
                        {"kind", "playlist"},
                        {"hostUrl", base + "/get.php?username=demo&password=demo&type=m3u_plus"
                                           "&output=ts"}});
    // Filtering means not adding the inactive entry; nothing goes over the list by status. Another
    // inactive entry would have to be added inside this block as well.
    if (!activeOnly) {
        profiles.push_back({{"id", "velmora-retired"},
                            {"title", "Velmora Retired"},
                            {"hostUrl", "http://127.0.0.1:9"},
                            {"status", "inactive"}});
    }
    return profiles.dump();
}

// The handlers capture the context by reference, so it must outlive the server. The server can run
// handlers on several threads at once, which is why the activation, link and token maps are
// touched under context.mutex.
void addBackendRoutes(httplib::Server& server, PeersContext& context)
{
    server.Get("/v1/dns", [&context](const httplib::Request& request, httplib::Response& response) {
        // Just the exact text "true" selects the active list; "1" or a missing parameter gives the
        // full one.
        response.set_content(
            serverProfilesJson(context, request.get_param_value("active") == "true"),
            "application/json");
    });

    // First step of signing in by code: it files a pending Activation under a new code, which the
    // poll route below looks up. macAddress is echoed back, deviceType and appVersion are checked
    // but not kept, and deviceKey goes into the answer without being recorded.
    server.Post("/v1/auth/activation/init", [&context](const httplib::Request& request,
                                                       httplib::Response& response) {
        const auto body = objectBody(request, response);
        if (!body)
            return;
        if (!stringField(*body, "macAddress") || !stringField(*body, "deviceType") ||
            !stringField(*body, "appVersion"))
            return error(response, 400, "macAddress, deviceType and appVersion are required");
        // Upper-case letters and digits fit the poll route's pattern [A-Za-z0-9]+. A code with
        // other characters would not match that route and could not be polled.
        const std::string code = randomCode(8);
        {
            // The inner block releases the lock before the answer is built, which needs nothing
            // but local values and the base URL.
            std::lock_guard lock(context.mutex);
            Activation activation;
            activation.expires = context.codeExpiry();
            context.activations[code] = activation;
        }
        reply(response, {{"macAddress", (*body)["macAddress"]},
                         {"deviceKey", randomHex(8)},
                         {"sessionCode", code},
                         {"qrPayload", context.baseUrl + "/activate/" + code},
                         {"qrDataUrl", nullptr}});
    });

    server.Get(R"(/v1/auth/activation/poll/([A-Za-z0-9]+))",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   // Held to the end of the handler, because `it` points into the shared map and
                   // finding, checking and erasing must be one step. Otherwise two polls at once
                   // could both collect the credentials.
                   std::lock_guard lock(context.mutex);
                   const auto it = context.activations.find(request.matches[1].str());
                   // The end() test must come first, as the second test dereferences `it`. An
                   // unknown code and an outdated one get the same "expired" answer with status
                   // 200, and the outdated entry is dropped on this occasion.
                   if (it == context.activations.end() || it->second.expires < Clock::now()) {
                       if (it != context.activations.end())
                           context.activations.erase(it);
                       return reply(response, {{"status", "expired"}});
                   }
                   if (!it->second.completed)
                       return reply(response, {{"status", "pending"}});
                   // The credentials are handed over once, then forgotten.
                   const Activation done = it->second;
                   // The copy has to be taken before this, since erasing destroys the entry that
                   // `it` refers to.
                   context.activations.erase(it);
                   // This is the plain json type, which sorts its keys; reply() takes the ordered
                   // type, so the object is converted on the way.
                   nlohmann::json answer{{"status", "completed"},
                                         {"username", done.username},
                                         {"password", done.password}};
                   // Either a server profile is named by id, or the server is given directly. In
                   // the second case dnsProfileId is sent as null rather than left out, and epgUrl
                   // appears when it is not empty.
                   if (done.serverUrl.empty()) {
                       answer["dnsProfileId"] = done.dnsProfileId;
                   } else {
                       answer["dnsProfileId"] = nullptr;
                       answer["serverUrl"] = done.serverUrl;
                       if (!done.epgUrl.empty())
                           answer["epgUrl"] = done.epgUrl;
                   }
                   reply(response, answer);
               });

    server.Post("/v1/profile/signup", [&context](const httplib::Request& request,
                                                 httplib::Response& response) {
        const auto body = objectBody(request, response);
        if (!body)
            return;
        if (!stringField(*body, "username") || !stringField(*body, "password") ||
            !stringField(*body, "displayName"))
            return error(response, 400, "username, password and displayName are required");
        const std::string username = (*body)["username"];
        const std::string password = (*body)["password"];
        // size() counts bytes: "abc" is refused and "abcd" accepted. The type checks above make
        // the two conversions to std::string possible.
        if (username.empty() || password.size() < 4)
            return error(response, 400,
                         "choose a user name and a password of 4 or more characters");
        std::string displayName = (*body)["displayName"];
        // The key itself is required, but an empty value falls back to the user name.
        if (displayName.empty())
            displayName = username;
        const auto profile = context.store->createProfile(username, password, displayName);
        if (!profile)
            return error(response, 409, "That user name is taken");
        reply(response, profileAnswer(*profile));
    });

    server.Post("/v1/profile/login", [&context](const httplib::Request& request,
                                                httplib::Response& response) {
        const auto body = objectBody(request, response);
        if (!body)
            return;
        if (!stringField(*body, "username") || !stringField(*body, "password"))
            return error(response, 400, "username and password are required");
        // The store returns none for an unknown name and for a wrong password alike, so both end
        // in the same message.
        const auto profile = context.store->checkProfile((*body)["username"], (*body)["password"]);
        if (!profile)
            return error(response, 401, "Invalid username or password");
        reply(response, profileAnswer(*profile));
    });

    // Works like activation init, without a request body. Links live in a map of their own, so an
    // activation code polled as a link counts as expired.
    server.Post(
        "/v1/profile/link/init", [&context](const httplib::Request&, httplib::Response& response) {
            const std::string code = randomCode(8);
            {
                std::lock_guard lock(context.mutex);
                ProfileLink link;
                link.expires = context.codeExpiry();
                context.links[code] = link;
            }
            reply(response, {{"qrPayload", context.baseUrl + "/link/" + code}, {"code", code}});
        });

    server.Get(R"(/v1/profile/link/poll/([A-Za-z0-9]+))",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   // Same rules as the activation poll: the lock spans lookup and removal, and a
                   // completed link is copied, erased and reported a single time.
                   std::lock_guard lock(context.mutex);
                   const auto it = context.links.find(request.matches[1].str());
                   if (it == context.links.end() || it->second.expires < Clock::now()) {
                       if (it != context.links.end())
                           context.links.erase(it);
                       return reply(response, {{"status", "expired"}});
                   }
                   if (!it->second.completed)
                       return reply(response, {{"status", "pending"}});
                   const ProfileLink done = it->second;
                   context.links.erase(it);
                   reply(response, {{"status", "completed"},
                                    {"profileId", done.profileId},
                                    {"displayName", done.displayName}});
               });

    server.Get("/v1/profile/library", [&context](const httplib::Request& request,
                                                 httplib::Response& response) {
        const auto profile = callerProfile(context, request, response);
        if (!profile)
            return;
        // Stored text is sent as it is, without being parsed again; this relies on the PUT route
        // below having stored valid JSON.
        const auto stored = context.store->library(profile->id);
        response.set_content(stored ? *stored : emptyLibrary().dump(), "application/json");
    });

    server.Put("/v1/profile/library",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   // The profile is checked before the body, so an unknown caller gets 401 even
                   // when the body is malformed.
                   const auto profile = callerProfile(context, request, response);
                   if (!profile)
                       return;
                   const auto body = objectBody(request, response);
                   if (!body)
                       return;
                   // Saves the parsed object written out again: whitespace goes, member order
                   // stays. Beyond being an object, its contents are not checked.
                   context.store->setLibrary(profile->id, body->dump());
                   reply(response, {{"ok", true}});
               });

    server.Post("/v1/auth/refresh", [&context](const httplib::Request& request,
                                               httplib::Response& response) {
        const auto body = objectBody(request, response);
        if (!body)
            return;
        if (!stringField(*body, "refreshToken"))
            return error(response, 400, "refreshToken is required");
        // Covers lookup, removal and both inserts, so two requests with the same refresh token
        // cannot both obtain a new pair.
        std::lock_guard lock(context.mutex);
        const auto it = context.refreshTokens.find((*body)["refreshToken"]);
        if (it == context.refreshTokens.end() || it->second.expires < Clock::now())
            return error(response, 401, "refresh token expired");
        // Refresh tokens are single-use: the pair is replaced.
        const std::string subject = it->second.subject;
        // `subject` is copied before this line because the entry is gone afterwards. From here on
        // the old token is answered with 401.
        context.refreshTokens.erase(it);
        const std::string access = randomHex(16), refresh = randomHex(16);
        // The access token's lifetime comes from the options, in seconds, while the refresh token
        // has a fixed 24 hours. Each token is 16 random bytes, so 32 hexadecimal characters.
        context.accessTokens[access] = {
            subject, Clock::now() + std::chrono::seconds(context.options.tokenTtlSeconds)};
        context.refreshTokens[refresh] = {subject, Clock::now() + std::chrono::hours(24)};
        reply(response, {{"accessToken", access}, {"refreshToken", refresh}});
    });

    // Needs a valid bearer token: what the client's refresh is tested against.
    server.Get("/v1/auth/me",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   const std::string header = request.get_header_value("Authorization");
                   const std::string prefix = "Bearer ";
                   std::lock_guard lock(context.mutex);
                   // rfind() with position 0 can match at the very start alone, which makes it a
                   // prefix test. Any other header, or none, takes the end() branch and is treated
                   // like an unknown token.
                   const auto it = header.rfind(prefix, 0) == 0
                                       ? context.accessTokens.find(header.substr(prefix.size()))
                                       : context.accessTokens.end();
                   if (it == context.accessTokens.end() || it->second.expires < Clock::now())
                       return error(response, 401, "not signed in");
                   reply(response, {{"subject", it->second.subject}});
               });

    // The channel list is put together anew for each request and needs neither a body nor a token.
    server.Get("/v1/iptv/live", [&context](const httplib::Request&, httplib::Response& response) {
        reply(response, liveChannels(context));
    });
}

} // namespace velmora::peers
