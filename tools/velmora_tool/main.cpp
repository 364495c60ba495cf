// velmora-tool: the product's own parsers as command-line programs, for
// diagnosing a provider and for benchmarking whole processes.
#include "core/xmltv/xmltv_parse.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fputs("usage:\n"
               "  velmora-tool xmltv FILE [--now MS]\n"
               "      parses a guide (plain or gzip) and prints channel id -> rows\n"
               "      [startMs, stopMs, title, description], each list sorted by start\n",
               stderr);
    return 2;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-tool: %s\n", message.c_str());
    return 1;
}

int xmltvCommand(const std::vector<std::string>& args)
{
    if (args.empty())
        return usage();
    long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--now" && i + 1 < args.size()) {
            try {
                now = std::stoll(args[++i]);
            } catch (...) {
                return fail("--now takes milliseconds since the epoch");
            }
        } else {
            return usage();
        }
    }
    try {
        const auto guide = velmora::xmltv::parseXmltvFile(args[0], now - 2 * 3600 * 1000);
        // Channels in a stable order, so that outputs can be compared.
        const std::map<std::string, const std::vector<velmora::xmltv::Row>*> sorted = [&] {
            std::map<std::string, const std::vector<velmora::xmltv::Row>*> m;
            for (const auto& [channel, rows] : guide)
                m.emplace(channel, &rows);
            return m;
        }();
        std::string out = "{";
        bool firstChannel = true;
        for (const auto& [channel, rows] : sorted) {
            out += (firstChannel ? "" : ",") + nlohmann::json(channel).dump() + ":[";
            firstChannel = false;
            for (size_t r = 0; r < rows->size(); ++r) {
                const auto& row = (*rows)[r];
                out += (r ? "," : "") +
                       nlohmann::json::array({row.startMs, row.stopMs, row.title, row.description})
                           .dump();
            }
            out += "]";
        }
        out += "}\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "xmltv")
        return xmltvCommand(args);
    return usage();
}
