// The playlist reader's speed and memory, each figure beside a baseline
// measured in the same run on the same bytes:
//   the parse from memory  vs  a bare memchr scan for the line ends
//   peak memory of a process that reads the file  vs  the entries it keeps
// and, given --peer-ms, a peer's parse of the same file (bench/m3u_peer_bench.sh).
// Usage: m3u_bench [--entries N] [--write FILE] [--peer-ms MS]
#include "alternated_timing.h"
#include "core/playlist/m3u_parse.h"
#include "playlist_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace velmora;

namespace {} // namespace

int main(int argc, char** argv)
{
    int entries = 200000;
    std::string writeTo;
    double peerMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--entries") && i + 1 < argc)
            entries = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--write") && i + 1 < argc)
            writeTo = argv[++i];
        else if (!std::strcmp(argv[i], "--peer-ms") && i + 1 < argc)
            peerMs = std::atof(argv[++i]);
    }
    std::string text;
    bench::generatePlaylist(entries, 1, text);
    if (!writeTo.empty()) {
        std::ofstream(writeTo, std::ios::binary) << text;
        return 0;
    }
    std::printf("playlist: %d entries, %.1f MB\n", entries, double(text.size()) / 1e6);

    size_t kept = 0, lines = 0;
    double parse = 0;
    const double scan =
        bench::alternatedRatio([&] { kept = m3u::parse(text).entries.size(); },
                               [&] {
                                   lines = 0;
                                   for (const char* at = text.data(); at;) {
                                       at = static_cast<const char*>(std::memchr(
                                           at, '\n', size_t(text.data() + text.size() - at)));
                                       if (at) {
                                           ++lines;
                                           ++at;
                                       }
                                   }
                               },
                               9, &parse);
    // The floor under any reader that keeps what it reads: writing as many
    // bytes as the parse keeps into fresh memory, against the same scan.
    size_t keptBytes = 0;
    {
        const m3u::Playlist once = m3u::parse(text);
        keptBytes = once.bytes();
    }
    const double copy = bench::alternatedRatio(
        [&] {
            std::string fresh;
            fresh.reserve(keptBytes);
            for (size_t at = 0; at < keptBytes; at += text.size())
                fresh.append(text, 0, std::min(text.size(), keptBytes - at));
            if (fresh.size() != keptBytes)
                std::abort();
        },
        [&] {
            lines = 0;
            for (const char* at = text.data(); at;) {
                at = static_cast<const char*>(
                    std::memchr(at, '\n', size_t(text.data() + text.size() - at)));
                if (at) {
                    ++lines;
                    ++at;
                }
            }
        },
        9);
    std::printf("ratios (median of rounds timed in alternation):\n");
    std::printf("  parse / memchr line scan  = %.2f  (goal <= 3; %zu entries, %zu lines)\n", scan,
                kept, lines);
    std::printf("  parse: %.0f ms, %.0f MB/s\n", parse * 1e3, double(text.size()) / 1e6 / parse);
    std::printf("  writing the %.0f MiB kept into fresh memory / the scan = %.2f (the floor)\n",
                double(keptBytes) / (1 << 20), copy);
    if (peerMs > 0)
        std::printf("  the peer's parse / ours   = %.1f  (goal >= 10; the peer took %.0f ms)\n",
                    peerMs / 1e3 / parse, peerMs);

    // Memory: a child that reads the file, against the entries it keeps.
    const fs::path file = fs::temp_directory_path() / "velmora-m3u-bench.m3u";
    std::ofstream(file, std::ios::binary) << text;
    const size_t textBytes = text.size();
    text = {};
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const m3u::Playlist playlist = m3u::parseFile(file.string());
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const double result[2] = {double(playlist.bytes()),
                                  double(after.ru_maxrss - before.ru_maxrss) * 1024};
        (void)!write(pipeFd[1], result, sizeof result);
        _exit(0);
    }
    double result[2] = {0, 0};
    (void)!read(pipeFd[0], result, sizeof result);
    waitpid(child, nullptr, 0);
    fs::remove(file);
    std::printf("memory: file %.0f MiB, kept entries %.0f MiB, peak growth %.0f MiB, "
                "growth / (kept + 8 MiB) = %.2f (goal <= 1.5)\n",
                double(textBytes) / (1 << 20), result[0] / (1 << 20), result[1] / (1 << 20),
                result[1] / (result[0] + 8.0 * (1 << 20)));
}
