// libFuzzer target for what a provider's panel answers, action by action, as
// the catalogue reads it: the account, the three category lists, the live,
// movie and series lists, a movie's and a series' details and a channel's
// guide (with its Base64 texts). A mapping may refuse an answer with
// FormatError or NotFoundError and nothing else; every stream address it
// builds must lose the account in the form kept on disk, and come back whole
// when that form is completed again.
#include "core/net/errors.h"
#include "core/services/xtream_mapping.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace velmora;

namespace {

enum Action { Account, Categories, Live, Movies, Series, MovieDetail, SeriesDetail, Guide, Count };

const XtreamSession& session()
{
    static const XtreamSession account = [] {
        XtreamSession s;
        s.configure(QStringLiteral("http://panel.example:8080"), QStringLiteral("user"),
                    QStringLiteral("pass"));
        return s;
    }();
    return account;
}

void keptAndCompleted(const QString& url)
{
    const QString kept = XtreamSession::withoutAccount(url);
    if (kept.contains(QStringLiteral("user/pass")))
        fuzz::fault("the kept form of a stream address holds the account");
    if (session().withAccount(kept) != url)
        fuzz::fault("a stream address does not come back from its kept form");
}

void read(Action action, const std::optional<Json>& answer)
{
    switch (action) {
    case Account:
        if (answer)
            xtream::accountOf(*answer);
        break;
    case Categories:
        xtream::mapList(xtream::listAnswer(answer), xtream::kNoLimit, xtream::categoryItem);
        break;
    case Live:
        for (const Channel& channel :
             xtream::mapList(xtream::listAnswer(answer), xtream::kNoLimit,
                             [](const Json& e) { return xtream::liveItem(e, session()); }))
            keptAndCompleted(channel.streamUrl);
        break;
    case Movies:
        for (const ContentItem& item :
             xtream::mapList(xtream::listAnswer(answer), xtream::kNoLimit,
                             [](const Json& e) { return xtream::vodItem(e, session()); }))
            keptAndCompleted(item.streamUrl);
        break;
    case Series:
        xtream::mapList(xtream::listAnswer(answer), xtream::kNoLimit, xtream::seriesItem);
        break;
    case MovieDetail:
        keptAndCompleted(
            xtream::vodDetail(answer.value_or(Json()), QStringLiteral("7"), session()).streamUrl);
        break;
    case SeriesDetail: {
        const velmora::SeriesDetail detail =
            xtream::seriesDetail(answer.value_or(Json()), QStringLiteral("7"), session());
        for (const auto& season : detail.seasons)
            for (const auto& episode : season.episodes)
                keptAndCompleted(episode.streamUrl);
        break;
    }
    case Guide: {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600); // 2026-01-01
        xtream::programmesOf(xtream::epgListingsOf(answer), now, now.addSecs(-3600));
        break;
    }
    case Count:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "UTC", 1); // the guide's times read the same on every machine
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto picked = fuzz::pick(data, size, Count);
    if (!picked)
        return 0;
    const fuzz::Answer answer = fuzz::readAnswer(picked->rest);
    if (!answer.readable)
        return 0; // the service says "could not be read" before any mapping
    try {
        read(Action(picked->choice), answer.json);
    } catch (const FormatError&) {
    } catch (const NotFoundError&) {
    }
    return 0;
}
