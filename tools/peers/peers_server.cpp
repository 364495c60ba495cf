#include "peers_server.h"

#include "peers_context.h"

#include <filesystem>
#include <httplib.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <zlib.h>

namespace velmora::peers {

namespace {

// A gzip member that inflates to `size` blanks: about a thousandth of that
// on the wire. Made once per size.
const std::string& gzipOfBlanks(size_t size)
{
    // The lock is held while a member is being made, so two requests for the same size do not
    // build it twice. References into a std::map survive later insertions, which lets the caller
    // use the result after the lock is gone.
    static std::mutex mutex;
    static std::map<size_t, std::string> made;
    std::lock_guard lock(mutex);
    std::string& out = made[size];
    // A finished member is never empty, since even zero blanks need a gzip header and trailer.
    if (!out.empty())
        return out;
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string blanks(1 << 20, ' ');
    char buffer[64 * 1024];
    // Feeds the same block of 1 MiB again and again, so memory does not grow with `size`. For 3
    // MiB the first two rounds pass Z_NO_FLUSH and the third Z_FINISH. The loop has no condition
    // at the top, so that size 0 still gets one round to write a complete member.
    for (size_t left = size;;) {
        const size_t now = std::min(left, blanks.size());
        left -= now;
        stream.next_in = reinterpret_cast<Bytef*>(blanks.data());
        stream.avail_in = uInt(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // A completely filled buffer means deflate may have more to give, so it is called again
        // until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        if (left == 0 || result == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

// Both texts must match exactly. A banned or expired account is found like any other, so callers
// must look at its status; nullptr means that the pair is unknown. The pointer leads into a static
// table and needs neither lock nor release.
const ProviderAccount* PeersContext::account(const std::string& username,
                                             const std::string& password) const
{
    static const ProviderAccount accounts[] = {
        // Enough streams for the largest multiview grid.
        {"demo", "demo", "Active", false, 9},
        {"trial", "trial", "Active", true, 1},
        // A common household plan: two streams at once.
        {"duo", "duo", "Active", false, 2},
        {"banned", "banned", "Banned", false, 2},
        {"disabled", "disabled", "DISABLED", false, 2},
        {"expired", "expired", "Expired", false, 2},
        // A password unlike any other text, so that a test can look for it.
        {"viewer", "Zq8vT3xK", "Active", false, 2},
    };
    for (const ProviderAccount& account : accounts) {
        if (account.username == username && account.password == password)
            return &account;
    }
    return nullptr;
}

// Members are destroyed in reverse order, so the server, whose handlers refer to the context, goes
// before the context does. The thread must have been joined by then.
struct PeersServer::Impl
{
    explicit Impl(PeersOptions options) : context(std::move(options)) {}

    std::string mediaFolder() const
    {
        return context.options.mediaDir.empty() ? context.options.dataDir + "/media"
                                                : context.options.mediaDir;
    }

    PeersContext context;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards `log` and `pendingBodies`, which worker threads fill while other threads read or
    // clear them.
    mutable std::mutex logMutex;
    std::vector<RecordedRequest> log;
    // Maps a request in progress to its index in `log`. The address serves as the key because both
    // handlers are given the same request object.
    std::map<const httplib::Request*, size_t> pendingBodies;

    // Recorded before the answer is sent, so that a client that has its
    // answer can always see its request here.
    void record(const httplib::Request& request)
    {
        RecordedRequest entry{request.method, request.path, {}, {}, request.body};
        for (const auto& [key, value] : request.params)
            entry.query.emplace(key, key == "password" ? "***" : value);
        for (const char* name :
             {"x-profile-id", "authorization", "user-agent", "referer", "content-type"}) {
            if (request.has_header(name))
                entry.headers[name] = request.get_header_value(name);
        }
        std::lock_guard lock(logMutex);
        // The size before the push is the index of the new entry; both steps need the same lock,
        // or another request could take that place.
        pendingBodies[&request] = log.size();
        log.push_back(std::move(entry));
    }

    // The body is read after the request is first seen; it joins the record
    // once routing has it, still before the answer goes out.
    void recordBody(const httplib::Request& request)
    {
        std::lock_guard lock(logMutex);
        const auto it = pendingBodies.find(&request);
        // Happens when clearRequests() ran while this request was in progress; its body is then
        // dropped.
        if (it == pendingBodies.end())
            return;
        if (it->second < log.size())
            log[it->second].body = request.body;
        pendingBodies.erase(it);
    }

    // Unhandled lets routing go on to the normal answer, Handled sends the response as filled in
    // here.
    httplib::Server::HandlerResponse injectFault(const httplib::Request& request,
                                                 httplib::Response& response)
    {
        using Result = httplib::Server::HandlerResponse;
        const auto fault = context.faults.find(request.path, request.params, true);
        if (!fault)
            return Result::Unhandled;
        switch (fault->type) {
        case Fault::Type::Delay:
            sleepUnlessStopping(std::chrono::milliseconds(fault->value));
            return Result::Unhandled;
        case Fault::Type::Hang:
            // Gives up with 504 after ten minutes, or soon after stopping begins, so that the
            // worker does not hold up stop().
            sleepUnlessStopping(std::chrono::minutes(10));
            response.status = 504;
            return Result::Handled;
        case Fault::Type::Status:
            response.status = fault->value;
            response.set_content(R"({"error":"injected fault"})", "application/json");
            return Result::Handled;
        case Fault::Type::Empty:
            response.status = 200;
            response.set_content("", "application/json");
            return Result::Handled;
        case Fault::Type::NotJson:
            response.status = 200;
            response.set_content("<html><body>Service temporarily unavailable</body></html>",
                                 "text/html");
            return Result::Handled;
        case Fault::Type::Answer:
            response.status = fault->value;
            response.set_content(fault->body, "application/json");
            return Result::Handled;
        case Fault::Type::Refuse:
            response.status = 403;
            response.set_content("Forbidden", "text/plain");
            return Result::Handled;
        case Fault::Type::GzipBomb:
            // The fault's value counts MiB: 3 << 20 is 3145728 blanks. The cast comes first so
            // that the shift is done in size_t, as 2048 MiB would already exceed a 32-bit int.
            response.status = 200;
            // A type the server never compresses itself: the body goes out as made.
            response.set_content(gzipOfBlanks(size_t(fault->value) << 20),
                                 "application/octet-stream");
            response.set_header("Content-Encoding", "gzip");
            return Result::Handled;
        case Fault::Type::Endless:
            response.status = 200;
            // Called repeatedly after this handler has returned, each time with the bytes sent so
            // far as `offset`. The first call sends the signature, later ones 64 KiB of zeros,
            // until a write fails or the server is stopping.
            response.set_chunked_content_provider("image/png", [this](size_t offset,
                                                                      httplib::DataSink& sink) {
                static const std::string signature("\x89PNG\r\n\x1a\n", 8);
                const std::string bytes = offset == 0 ? signature : std::string(64 * 1024, '\0');
                return !context.stopping && sink.write(bytes.data(), bytes.size());
            });
            return Result::Handled;
        case Fault::Type::WrongTypes:
        case Fault::Type::Truncate:
        case Fault::Type::Drop:
        case Fault::Type::Stall:
            return Result::Unhandled; // the answer is rewritten or cut after routing
        }
        return Result::Unhandled;
    }

    // Sleeps in steps of 20 ms so that stopping is noticed quickly; a wait can therefore run over
    // its total by about one step. The worker thread is occupied meanwhile.
    void sleepUnlessStopping(std::chrono::milliseconds total)
    {
        const auto end = Clock::now() + total;
        while (!context.stopping && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

// Does nothing once the media are there. If ensureMedia throws, neither flag changes and a later
// call can try again.
void PeersServer::makeMedia(const std::function<void(int, int)>& progress)
{
    PeersContext& context = d->context;
    if (context.mediaReady)
        return;
    context.media = ensureMedia(d->mediaFolder(), context.options.live720p, progress);
    // The release order makes the finished `media` visible to a thread that reads the flag as
    // true; setting it earlier would let a route read `media` while it is being written.
    context.mediaReady.store(true, std::memory_order_release);
    // Cleared last, so that the two flags are never both false in between, which is how a server
    // without media looks.
    context.mediaPending = false;
}

// The handlers capture `this`, so the object has to stay where it was built. Faults are checked
// first, so a bad kind throws before anything is written to disk.
PeersServer::PeersServer(PeersOptions options) : d(std::make_unique<Impl>(std::move(options)))
{
    PeersContext& context = d->context;
    for (const auto& [path, kind] : context.options.faults) {
        if (!context.faults.set(path, kind))
            throw std::runtime_error("unknown fault kind: " + kind);
    }
    // Must come before the store, whose database file lies in this folder. A folder that already
    // exists is no error.
    std::filesystem::create_directories(context.options.dataDir);
    context.store =
        std::make_unique<BackendStore>(context.options.dataDir + "/velmora-peers.sqlite");
    // Making the media here blocks the constructor until they are done; with `mediaLater` just the
    // pending flag is set and makeMedia() does the work.
    if (context.options.media && !context.options.mediaLater) {
        context.media = ensureMedia(d->mediaFolder(), context.options.live720p);
        context.mediaReady = true;
    } else if (context.options.media) {
        context.mediaPending = true;
    }

    httplib::Server& server = d->server;
    // Live streams hold a worker each for as long as they play (nine at once in
    // the multi-channel view), so the pool is larger than the default.
    server.new_task_queue = [] { return new httplib::ThreadPool(48); };
    // One request per connection, announced with "Connection: close", so
    // stop() never waits out idle client connections. The wait for that one
    // request must allow for a loaded machine: a connection whose request is
    // slow to arrive would otherwise be dropped unanswered.
    server.set_keep_alive_max_count(1);
    server.set_keep_alive_timeout(2);
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            // Recorded before the fault, so that a request that hangs or is refused shows up in
            // the log too.
            d->record(request);
            return d->injectFault(request, response);
        });
    server.set_post_routing_handler([this](const httplib::Request& request,
                                           httplib::Response& response) {
        d->recordBody(request);
        const auto fault = d->context.faults.find(request.path, request.params);
        // An empty body is left alone, which also spares answers that a content provider streams.
        if (fault && fault->type == Fault::Type::WrongTypes && !response.body.empty()) {
            // The length was fixed when the route set its answer.
            response.body = withWrongTypes(response.body);
            // set_header adds a header instead of replacing one, so the old length has to go first
            // or two would be sent.
            response.headers.erase("Content-Length");
            response.set_header("Content-Length", std::to_string(response.body.size()));
        }
        if (fault && fault->type == Fault::Type::Truncate && !response.body.empty()) {
            // The whole length is announced; half the body goes out, then the
            // connection closes, as when a connection drops mid-answer.
            // (The headers are settled before this handler runs: the length
            // is set here by hand.)
            auto body = std::make_shared<std::string>(std::move(response.body));
            response.body.clear();
            const std::string type = response.get_header_value("Content-Type");
            // The provider runs after this handler has returned, so it shares ownership of the
            // body.
            response.set_content_provider(body->size(), type,
                                          [body](size_t offset, size_t, httplib::DataSink& sink) {
                                              // Of a body of 1001 bytes 500 are sent, though 1001
                                              // are announced. Returning false then breaks off the
                                              // answer.
                                              if (offset == 0)
                                                  sink.write(body->data(), body->size() / 2);
                                              return false;
                                          });
            // Removes both the route's values and whatever set_content_provider added, so that
            // each header goes out once.
            response.headers.erase("Content-Type");
            response.headers.erase("Content-Length");
            response.set_header("Content-Type", type);
            response.set_header("Content-Length", std::to_string(body->size()));
        }
    });
    // Routes are registered before start(), so that no worker reads the routing tables while they
    // change.
    addProviderRoutes(server, context);
    addGuideRoutes(server, context);
    addPlaylistRoutes(server, context);
    addImageRoutes(server, context);
    addBackendRoutes(server, context);
    addPhonePages(server, context);
    addAddonRoutes(server, context);
}

PeersServer::~PeersServer()
{
    // Destroying a std::thread that is still joinable ends the program, so it is joined before
    // Impl goes.
    stop();
}

void PeersServer::start()
{
    PeersContext& context = d->context;
    if (context.options.port == 0)
        d->port = d->server.bind_to_any_port(context.options.host);
    else if (d->server.bind_to_port(context.options.host, context.options.port))
        d->port = context.options.port;
    // Catches both failures: bind_to_any_port returns a negative number, and a failed bind_to_port
    // leaves the port at 0.
    if (d->port <= 0)
        throw std::runtime_error("cannot listen on " + context.options.host);
    const bool ipv6 = context.options.host.find(':') != std::string::npos;
    context.baseUrl = "http://" + (ipv6 ? "[" + context.options.host + "]" : context.options.host) +
                      ":" + std::to_string(d->port);
    // Needs the bound port, and must come before the thread starts because requests read the
    // catalogue without a lock.
    context.catalogue.setImageBase(context.baseUrl + "/images");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // Returns once the server is accepting, so callers can send requests at once and a stop() that
    // follows directly finds it running.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Can be called again, or without a start(), because the join is skipped when there is no thread
// to wait for.
void PeersServer::stop()
{
    // Raised first: delayed, hanging and endless answers end on this flag, and the join would
    // otherwise wait for them.
    d->context.stopping = true;
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

// 0 until start() has bound the port.
int PeersServer::port() const
{
    return d->port;
}

std::string PeersServer::baseUrl() const
{
    return d->context.baseUrl;
}

const Catalogue& PeersServer::catalogue() const
{
    return d->context.catalogue;
}

// The handlers look faults up for every request, so a change here takes effect without a restart.
FaultTable& PeersServer::faults()
{
    return d->context.faults;
}

// Returns a copy, so the caller can go through it while new requests arrive. A request still in
// progress may lack its body.
std::vector<RecordedRequest> PeersServer::requests() const
{
    std::lock_guard lock(d->logMutex);
    return d->log;
}

void PeersServer::clearRequests()
{
    std::lock_guard lock(d->logMutex);
    d->log.clear();
    // Emptied along with the log, as the old indices would otherwise point at later requests.
    d->pendingBodies.clear();
}

// Stores both tokens under one lock, so that no request sees half a pair. The access token lasts
// tokenTtlSeconds, 900 by default, and the refresh token 24 hours.
PeersServer::Tokens PeersServer::issueTokens(const std::string& subject)
{
    Tokens tokens{randomHex(16), randomHex(16)};
    PeersContext& context = d->context;
    std::lock_guard lock(context.mutex);
    context.accessTokens[tokens.accessToken] = {
        subject, Clock::now() + std::chrono::seconds(context.options.tokenTtlSeconds)};
    context.refreshTokens[tokens.refreshToken] = {subject, Clock::now() + std::chrono::hours(24)};
    return tokens;
}

void PeersServer::expireCodes()
{
    PeersContext& context = d->context;
    std::lock_guard lock(context.mutex);
    // The entries stay in the maps with an expiry one second in the past, so their codes are still
    // known but out of date. Completed ones are moved back as well.
    for (auto& [code, activation] : context.activations)
        activation.expires = Clock::now() - std::chrono::seconds(1);
    for (auto& [code, link] : context.links)
        link.expires = Clock::now() - std::chrono::seconds(1);
}

} // namespace velmora::peers
