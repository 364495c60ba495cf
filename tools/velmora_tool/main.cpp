// velmora-tool: the product's own parsers as command-line programs, for
// diagnosing a provider and for benchmarking whole processes.
#include "commands.h"
#include "core/catalogue_index/index_rows.h"
#include "core/services/epg_guide.h"
#include "core/version.h"
#include "core/xmltv/xmltv_parse.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Asked for (--help): on standard output, and a success. A wrong command
// line: on standard error, exit status 2.
int usage(FILE* out = stderr)
{
    std::fputs(
        "usage:\n"
        "  velmora-tool xmltv FILE [--now MS]\n"
        "      parses a guide (plain or gzip) and prints channel id -> rows\n"
        "      [startMs, stopMs, title, description], each list sorted by start\n"
        "  velmora-tool index vod|series ANSWER.json --base URL --user U --pass P [--write FILE]\n"
        "      builds the catalogue index rows and prints them as a JSON array\n"
        "  velmora-tool search QUERY --vod FILE --series FILE --base URL --user U --pass P\n"
        "      searches two index files and prints the hits\n"
        "  velmora-tool check URL --user U --pass P [--guide URL]\n"
        "      signs in to a provider and asks it everything the product asks, one line\n"
        "      per action; exit status 1 when the sign-in fails, 3 when another fails\n"
        "  velmora-tool map ACTION FILE [--id ID]\n"
        "      prints the records the product makes of a saved answer of ACTION\n"
        "  velmora-tool m3u FILE|URL\n"
        "      reads an M3U playlist and prints its guide addresses and entries as JSON\n"
        "  velmora-tool --help | --version\n",
        out);
    return out == stderr ? 2 : 0;
}

// Returns the exit status so that a command can end with "return fail(...)". Status 1 means the
// work failed, and 2 is left to a wrong command line.
int fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-tool: %s\n", message.c_str());
    return 1;
}

// Prints one JSON object on a single line. Its text is put together by hand around values that the
// JSON library writes, so the channels keep the order of the sorted map.
int xmltvCommand(const std::vector<std::string>& args)
{
    if (args.empty())
        return usage();
    // The clock is just the default. With --now the cut-off for old rows is fixed, so the same
    // guide gives the same output on any day.
    long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    for (size_t i = 1; i < args.size(); ++i) {
        // "--now" as the last argument has no value and falls through to the usage text. The ++i
        // below consumes the value, so the loop does not take it for an option.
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
        // The rows the product keeps: ended ones as far back as catch-up reaches.
        const auto guide =
            velmora::xmltv::parseXmltvFile(args[0], now - velmora::EpgGuide::kKeepBackMs);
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
            // The channel id goes through the JSON library for its quotes and escapes, since it
            // comes from the guide and may hold any character.
            out += (firstChannel ? "" : ",") + nlohmann::json(channel).dump() + ":[";
            firstChannel = false;
            for (size_t r = 0; r < rows->size(); ++r) {
                const auto& row = (*rows)[r];
                out += (r ? "," : "") +
                       nlohmann::json::array({row.startMs, row.stopMs, std::string(row.title),
                                              std::string(row.description)})
                           .dump();
            }
            out += "]";
        }
        out += "}\n";
        // Written in one go after everything has been built, so an exception on the way leaves no
        // half-finished JSON on standard output.
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    return 0;
}

// Turns a saved answer into index rows. The account's three values are required, since buildRows
// takes them along with the answer, while --write is optional.
int indexCommand(const std::vector<std::string>& args)
{
    std::map<std::string, std::string> opts;
    // The order of the tests matters: the count comes before args[0] is read, and options() fills
    // `opts` before its keys are looked up.
    if (args.size() < 2 || (args[0] != "vod" && args[0] != "series") ||
        !velmora::tool::options(args, 2, opts) || !opts.count("base") || !opts.count("user") ||
        !opts.count("pass"))
        return usage();
    std::ifstream file(args[1], std::ios::binary);
    if (!file)
        return fail("cannot read " + args[1]);
    std::stringstream text;
    text << file.rdbuf();
    // operator[] adds an empty value for a missing key, so this relies on the checks above having
    // found all three.
    const velmora::index::Account account{opts["base"], opts["user"], opts["pass"]};
    try {
        const auto rows = velmora::index::buildRows(text.str(),
                                                    args[0] == "vod" ? velmora::index::Kind::Movies
                                                                     : velmora::index::Kind::Series,
                                                    account);
        // The file is written first, and the rows are still printed afterwards. If it cannot be
        // written, the command fails with nothing on standard output.
        if (opts.count("write") && !velmora::index::writeIndexFile(opts["write"], rows, account))
            return fail("cannot write " + opts["write"]);
        std::string out = "[";
        for (size_t r = 0; r < rows.size(); ++r)
            out += (r ? "," : "") + nlohmann::json(rows[r].toRow()).dump();
        out += "]\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    return 0;
}

// The query is a single argument, so one of several words must be quoted in the shell; otherwise
// the second word is taken for an option and the usage text appears.
int searchCommand(const std::vector<std::string>& args)
{
    std::map<std::string, std::string> opts;
    if (args.empty() || !velmora::tool::options(args, 1, opts))
        return usage();
    // All five are needed here. Names outside this list are accepted by options() and have no
    // effect.
    for (const char* key : {"vod", "series", "base", "user", "pass"})
        if (!opts.count(key))
            return usage();
    const velmora::index::Account account{opts["base"], opts["user"], opts["pass"]};
    // The same account goes to both files, and both must be readable: one of them missing fails
    // the search, even if the other could give hits.
    const auto movies = velmora::index::readIndexFile(opts["vod"], account);
    const auto series = velmora::index::readIndexFile(opts["series"], account);
    if (!movies || !series)
        return fail("cannot read the index files");
    nlohmann::json hits = nlohmann::json::array();
    for (const auto& hit : velmora::index::search(*movies, *series, args[0])) {
        // The fields are known by their position in the row: 0 is the id, 2 the title, 3 the
        // poster and 4 a movie's stream. A change to the order in toRow() has to be followed here.
        const velmora::index::Row row = hit.row.toRow();
        const bool movie = hit.kind == velmora::index::Kind::Movies;
        nlohmann::json item;
        item["id"] = row[0];
        // Rows may be short, so a position is tested before it is read. A row of 3 fields gives
        // its title and null for the poster.
        item["title"] = row.size() > 2 ? row[2] : "";
        item["kind"] = movie ? "vod" : "series";
        item["posterUrl"] = row.size() > 3 && !row[3].empty() ? nlohmann::json(row[3]) : nullptr;
        // A series hit gets null here whatever its row holds, as does a movie whose row has no
        // fifth field.
        item["streamUrl"] = movie && row.size() > 4 ? nlohmann::json(row[4]) : nullptr;
        hits.push_back(item);
    }
    std::printf("%s\n", hits.dump().c_str());
    return 0;
}

} // namespace

namespace velmora::tool {

bool options(const std::vector<std::string>& args, size_t from,
             std::map<std::string, std::string>& values)
{
    // Goes two at a time, name and then value. From index 2, {vod, a.json, --base, U, --user}
    // stores "base" and then fails at "--user", which has no value; `values` keeps what was stored
    // before the failure. With nothing after `from` it succeeds and adds nothing.
    for (size_t i = from; i < args.size(); i += 2) {
        if (args[i].rfind("--", 0) != 0 || i + 1 >= args.size())
            return false;
        // A value may itself begin with "--", since just the name is tested. When a name is
        // repeated, the last value wins.
        values[args[i].substr(2)] = args[i + 1];
    }
    return true;
}

} // namespace velmora::tool

int main(int argc, char* argv[])
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "--help" || command == "-h")
        return usage(stdout);
    if (command == "--version" || command == "-v") {
        std::printf("velmora-tool (Velmora TV) %s\n", velmora::kAppVersion);
        return 0;
    }
    // Leaves out the program's name and the command, so args[0] is the command's own first
    // argument.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "xmltv")
        return xmltvCommand(args);
    if (command == "index")
        return indexCommand(args);
    if (command == "search")
        return searchCommand(args);
    if (command == "check")
        return velmora::tool::checkCommand(argc, argv, args);
    if (command == "map")
        return velmora::tool::mapCommand(args);
    // Also gets argc and argv as they came, because QCoreApplication is constructed from them.
    if (command == "m3u")
        return velmora::tool::m3uCommand(argc, argv, args);
    // An unknown command is a wrong command line: the usage text on standard error and status 2.
    return usage();
}
