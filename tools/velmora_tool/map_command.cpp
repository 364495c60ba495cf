// velmora-tool map ACTION FILE: a saved answer of a provider action read the
// way the product reads it, printed as the records it becomes, so that a
// user's problem answer can be looked at and turned into a test fixture.
#include "commands.h"
#include "core/json/text_form.h"
#include "core/net/errors.h"
#include "core/services/xtream_mapping.h"
#include "record_json.h"

#include <QFile>
#include <cstdio>

namespace velmora::tool {

namespace {

// Stream addresses are built for a stand-in account: a saved answer holds no
// credentials, and the output must hold none either.
XtreamSession placeholderSession()
{
    XtreamSession session;
    session.configure(QStringLiteral("http://provider.example:8080"), QStringLiteral("user"),
                      QStringLiteral("pass"));
    return session;
}

template <typename Map> Json mapElements(const std::optional<Json>& answer, Map map)
{
    Json records = Json::array();
    if (!answer) // an empty body is an empty list
        return records;
    if (!answer->is_array())
        throw FormatError(QStringLiteral("The server did not answer with a list."));
    for (const Json& element : *answer)
        records.push_back(toJson(map(element)));
    return records;
}

Json mapAnswer(const std::string& action, const std::optional<Json>& answer, const QString& id)
{
    const XtreamSession session = placeholderSession();
    const Json none;
    if (action == "account") {
        const auto facts = xtream::accountOf(answer.value_or(none));
        return facts ? toJson(*facts) : Json(nullptr);
    }
    if (action == "get_live_categories" || action == "get_vod_categories" ||
        action == "get_series_categories")
        return mapElements(answer, xtream::categoryItem);
    if (action == "get_live_streams")
        return mapElements(answer, [&](const Json& e) { return xtream::liveItem(e, session); });
    if (action == "get_vod_streams")
        return mapElements(answer, [&](const Json& e) { return xtream::vodItem(e, session); });
    if (action == "get_series")
        return mapElements(answer, xtream::seriesItem);
    if (action == "get_vod_info")
        return toJson(xtream::vodDetail(answer.value_or(none), id, session));
    if (action == "get_series_info")
        return toJson(xtream::seriesDetail(answer.value_or(none), id, session));
    // The short guide: every listing as read, before the product keeps the
    // current and coming ones.
    Json records = Json::array();
    if (!answer || !answer->is_object() || !has(*answer, "epg_listings"))
        return records;
    const Json& listings = answer->at("epg_listings");
    if (!listings.is_array())
        throw FormatError(QStringLiteral("The programme listing is not a list."));
    for (const Json& listing : listings)
        records.push_back(toJson(xtream::epgListing(listing)));
    return records;
}

const char* const kActions[] = {
    "account",          "get_live_categories", "get_vod_categories",   "get_series_categories",
    "get_live_streams", "get_vod_streams",     "get_series",           "get_vod_info",
    "get_series_info",  "get_short_epg",       "get_simple_data_table"};

} // namespace

int mapCommand(const std::vector<std::string>& args)
{
    std::map<std::string, std::string> opts;
    const bool known = args.size() >= 2 && std::find(std::begin(kActions), std::end(kActions),
                                                     args[0]) != std::end(kActions);
    if (!known || !options(args, 2, opts) || opts.size() > opts.count("id")) {
        std::fputs("usage: velmora-tool map ACTION FILE [--id ID]\n  ACTION:", stderr);
        for (const char* action : kActions)
            std::fprintf(stderr, " %s", action);
        std::fputs("\n", stderr);
        return 2;
    }
    QFile file(QString::fromStdString(args[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velmora-tool: cannot read %s\n", args[1].c_str());
        return 1;
    }
    // As the product reads an answer: surrounding blanks dropped, an empty
    // body is no answer.
    const std::string body = QString::fromUtf8(file.readAll()).trimmed().toStdString();
    try {
        std::optional<Json> answer;
        if (!body.empty()) {
            answer = readJson(body);
            if (answer->is_discarded()) {
                std::fputs(jsonNestingWithin(body)
                               ? "velmora-tool: the answer is not JSON\n"
                               : "velmora-tool: the answer nests deeper than any real answer\n",
                           stderr);
                return 1;
            }
        }
        const QString id = QString::fromStdString(opts.count("id") ? opts["id"] : "1");
        xtream::ReadingNotes notes;
        const Json records = mapAnswer(args[0], answer, id);
        std::printf("%s\n", records.dump(2).c_str());
        for (auto it = notes.counts().begin(); it != notes.counts().end(); ++it)
            std::fprintf(stderr, "read the tolerant way: %s (%d×)\n", qPrintable(it.key()),
                         it.value());
    } catch (const NotFoundError& error) {
        std::fprintf(stderr, "velmora-tool: the panel's answer for an unknown id: %s\n",
                     error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora-tool: the product cannot read this answer: %s\n",
                     error.what());
        return 1;
    }
    return 0;
}

} // namespace velmora::tool
