#pragma once

#include "peers_options.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::peers {

class Catalogue;
class FaultTable;
struct PeersContext;

// A request as the peers saw it; the "password" query value is masked.
struct RecordedRequest
{
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    std::map<std::string, std::string> headers; // lower-case names, a few kept
    std::string body;
};

// All stand-in peers on one address: provider, guide host, backend, metadata
// catalogue and subtitle add-on. Tests run it in-process on port 0.
class PeersServer
{
public:
    // Throws std::runtime_error on a bad fault, an unusable data folder or
    // media that cannot be made.
    explicit PeersServer(PeersOptions options);
    ~PeersServer();

    void start(); // binds, then serves on a thread of its own
    void stop();
    // With `mediaLater`: makes the media (which takes a while the first
    // time), telling `progress` each file done of all; streams play once it
    // returns. Throws std::runtime_error when ffmpeg fails.
    void makeMedia(const std::function<void(int done, int total)>& progress = {});

    int port() const;
    std::string baseUrl() const; // "http://host:port"

    const Catalogue& catalogue() const;
    FaultTable& faults();

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    // Hands out a backend token pair, as a sign-in on another device would.
    struct Tokens
    {
        std::string accessToken, refreshToken;
    };
    Tokens issueTokens(const std::string& subject);
    // Ends every pending phone sign-in and profile link now.
    void expireCodes();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace velmora::peers
