// velmora-tool m3u: what the playlist reader makes of a file or an address.
#include "commands.h"
#include "core/net/http_client.h"
#include "core/playlist/m3u_parse.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryFile>
#include <QUrl>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace velmora::tool {

namespace {

// Prints what the playlist parser makes of a file or a web address as one line of JSON. An address
// is first downloaded to a temporary file, so both cases go through the same parse by path. Qt's
// event loop runs for the download alone and is gone before the parsing starts. Values the
// playlist does not give are printed as null, which keeps them apart from empty ones.
nlohmann::ordered_json orNull(const std::optional<std::string_view>& value)
{
    return value ? nlohmann::ordered_json(std::string(*value)) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json orNull(const std::optional<int>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json toJson(const m3u::Playlist& playlist)
{
    // Made as an array explicitly: a default JSON value is null, and a playlist without entries
    // should print []. The same goes for the groups below.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const m3u::Entry& e : playlist.entries) {
        nlohmann::ordered_json groups = nlohmann::ordered_json::array();
        for (const std::string_view group : playlist.groupsOf(e))
            groups.push_back(std::string(group));
        // An entry's texts are looked up through the playlist and copied into strings. The braces
        // make an object because every element is a pair that starts with a string; one element of
        // another shape would turn the whole into an array.
        entries.push_back({{"name", std::string(playlist.view(e.name))},
                           {"url", std::string(playlist.view(e.url))},
                           {"kind", m3u::kindText(e.kind)},
                           {"group", orNull(playlist.value(e.group))},
                           {"groups", std::move(groups)},
                           {"tvgId", orNull(playlist.value(e.tvgId))},
                           {"tvgName", orNull(playlist.value(e.tvgName))},
                           {"logo", orNull(playlist.value(e.logo))},
                           {"chno", orNull(playlist.value(e.chno))},
                           {"catchup", orNull(playlist.value(e.catchup))},
                           {"catchupDays", orNull(playlist.value(e.catchupDays))},
                           {"catchupSource", orNull(playlist.value(e.catchupSource))},
                           {"userAgent", orNull(playlist.value(e.userAgent))},
                           {"referrer", orNull(playlist.value(e.referrer))},
                           {"series", orNull(playlist.value(e.series))},
                           {"season", orNull(playlist.season(e))},
                           {"episode", orNull(playlist.episode(e))}});
    }
    nlohmann::ordered_json out;
    out["guideUrls"] = playlist.guideUrls;
    out["entries"] = std::move(entries);
    out["skipped"] = playlist.skipped;
    return out;
}

// Downloads `address` into `file` on an event loop of its own; false with a
// message printed when it cannot.
bool download(const QUrl& address, QTemporaryFile& file)
{
    HttpClient client(HttpClient::Options{
        std::chrono::seconds(10), std::chrono::seconds(120), {}, successStatus});
    QEventLoop loop;
    bool stored = false;
    // The coroutine uses the lambda's captures after its first suspension, so the lambda is a
    // named local that outlives the loop and not a temporary.
    auto run = [&]() -> QCoro::Task<> {
        // Errors are caught inside the coroutine so that quit() below is reached on failure too;
        // otherwise exec() would not return.
        try {
            QCoro::Task<> downloading = client.download(address, {}, &file, {});
            co_await std::move(downloading);
            // The parser opens the file again by its name, so buffered bytes must be written out
            // first. A failed flush counts as a failed download.
            stored = file.flush();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "velmora-tool: %s\n", error.what());
        }
        loop.quit();
    };
    QCoro::Task<> running = run();
    // The task may have finished before it came back here. Its quit() then had no loop to stop,
    // and exec() would wait for good.
    if (!running.isReady())
        loop.exec();
    return stored;
}

} // namespace

int m3uCommand(int argc, char* argv[], const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fputs("usage: velmora-tool m3u FILE|URL\n", stderr);
        return 2;
    }
    std::string path = args[0];
    // Declared outside the block below because its destructor deletes the file, which must still
    // exist when it is parsed.
    QTemporaryFile downloaded;
    const QUrl url(QString::fromStdString(args[0]));
    if (url.scheme() == u"http" || url.scheme() == u"https") {
        QCoreApplication app(argc, argv);
        if (!downloaded.open() || !download(url, downloaded))
            return 1;
        path = downloaded.fileName().toStdString();
    }
    try {
        // The text is complete before any of it is printed, so a parse error leaves standard
        // output empty. Bytes that are not valid UTF-8 are replaced, because dump() throws on them
        // by default.
        const std::string out =
            toJson(m3u::parseFile(path))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora-tool: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace velmora::tool
