#pragma once

#include "backend_store.h"
#include "catalogue.h"
#include "faults.h"
#include "media.h"
#include "peers_options.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace velmora::peers {

using Clock = std::chrono::steady_clock;

struct ProviderAccount
{
    std::string username;
    std::string password;
    std::string status; // in the panel's words
    bool trial = false;
    int maxConnections = 1; // streams at once
};

// A phone sign-in session: opened by the television, completed on the phone.
struct Activation
{
    Clock::time_point expires;
    bool completed = false;
    std::string username, password, dnsProfileId;
    std::string serverUrl, epgUrl; // typed on the phone instead of choosing a server
};

// A profile link: like an activation, but it hands over a cloud profile.
struct ProfileLink
{
    Clock::time_point expires;
    bool completed = false;
    std::string profileId, displayName;
};

struct TokenGrant
{
    std::string subject;
    Clock::time_point expires;
};

// Everything the routes share. Members that requests change are guarded by
// `mutex`; the catalogue and media are fixed after start.
struct PeersContext
{
    PeersOptions options;
    std::string baseUrl; // "http://host:port", known once the port is bound
    Catalogue catalogue;
    // Read by the routes only once `mediaReady` says it is there: made in
    // the background (PeersServer::makeMedia) it is written before the flag.
    std::optional<MediaFiles> media;
    std::atomic<bool> mediaReady{false};
    std::atomic<bool> mediaPending{false}; // being made: streams answer 503 until then
    std::unique_ptr<BackendStore> store;
    FaultTable faults;
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    std::map<std::string, Activation> activations;
    std::map<std::string, ProfileLink> links;
    std::map<std::string, TokenGrant> accessTokens;
    std::map<std::string, TokenGrant> refreshTokens;

    explicit PeersContext(PeersOptions opts)
        : options(std::move(opts)),
          catalogue(options.titles, options.seed, options.categories, options.channels)
    {}

    const ProviderAccount* account(const std::string& username, const std::string& password) const;
    Clock::time_point codeExpiry() const
    {
        return Clock::now() + std::chrono::seconds(options.codeTtlSeconds);
    }
};

void addProviderRoutes(httplib::Server& server, PeersContext& context);
void addGuideRoutes(httplib::Server& server, PeersContext& context);
void addPlaylistRoutes(httplib::Server& server, PeersContext& context);
void addBackendRoutes(httplib::Server& server, PeersContext& context);
void addPhonePages(httplib::Server& server, PeersContext& context);
void addAddonRoutes(httplib::Server& server, PeersContext& context);
void addImageRoutes(httplib::Server& server, PeersContext& context);

// The picture served for an image of `kind` ("logo", "poster", …) and `id`:
// PNG or JPEG bytes.
std::string pictureFor(const std::string& kind, long long id, bool jpeg);
// Whether that image is missing from the image server (it answers 404).
bool pictureGone(const std::string& kind, long long id);

// The server profiles that "/v1/dns" lists, as JSON text.
std::string serverProfilesJson(const PeersContext& context, bool activeOnly);

std::string gzip(const std::string& bytes);
// Escapes text for HTML pages and XML documents alike.
std::string htmlEscape(const std::string& text);

} // namespace velmora::peers
