/*
 * Runs the peers server from the command line: parses the arguments, starts the server, announces
 * its address and port, then waits for SIGINT or SIGTERM before stopping it.
 */
#include "peers_options.h"
#include "peers_server.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {
// The signal handlers do nothing but set this flag, as little else is allowed there; the loop in
// main sees it within about 100 ms.
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char* argv[])
{
    using namespace velmora::peers;
    const ParsedArgs parsed = parsePeersArgs(std::vector<std::string>(argv + 1, argv + argc));
    // No options means there is only a message to print: to standard output with exit code 0 when
    // parsing went well, otherwise to standard error with 2.
    if (!parsed.options) {
        (parsed.ok ? std::cout : std::cerr) << parsed.message << (parsed.ok ? "" : "\n");
        return parsed.ok ? 0 : 2;
    }
    try {
        if (parsed.options->media)
            std::cerr << "velmora-peers: preparing media (first run only)...\n";
        PeersServer server(*parsed.options);
        server.start();
        // std::endl flushes, so a process reading this through a pipe gets the port at once.
        std::cout << "velmora-peers listening on " << server.baseUrl() << "\n"
                  << "port " << server.port() << std::endl;
        std::signal(SIGINT, [](int) { g_stop = 1; });
        std::signal(SIGTERM, [](int) { g_stop = 1; });
        while (!g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.stop();
    } catch (const std::exception& error) {
        std::cerr << "velmora-peers: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
