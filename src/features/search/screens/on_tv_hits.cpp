/*
 * Turns a search query into a short list of guide programmes grouped by when they can be watched,
 * and supplies the texts that label them. The query is folded and split into words, the title
 * index returns the matching programmes, and each is tied to a visible channel and put in one of
 * four time groups. Each group is then sorted and cut to its limit before anything is built for
 * display. The groups come out in the numeric order of `OnTvHit::When`, whose values double as
 * array indexes. The label functions work from a finished hit and keep no state.
 */
#include "on_tv_hits.h"

#include "core/catalogue_index/index_rows.h"
#include "core/services/on_worker.h"
#include "core/xmltv/title_index.h"
#include "shared/clock_text.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

namespace velmora {

namespace {

std::vector<std::string> foldedWords(const QString& query)
{
    std::vector<std::string> words;
    const std::string folded = index::foldForSearch(query.toStdString());
    size_t at = 0;
    while (at < folded.size()) {
        // With no space left `find` gives `npos`, which `min` turns into the text's size, so the
        // last word is taken whole and `end + 1` ends the loop. Runs of spaces yield no empty
        // words: "the  news" gives "the" and "news".
        const size_t end = std::min(folded.find(' ', at), folded.size());
        if (end > at)
            words.push_back(folded.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

} // namespace

QList<OnTvHit> OnTvSearch::find(const xmltv::TitleIndex& titles,
                                const QList<ListedChannel>& channels, const QString& query,
                                const QDateTime& now,
                                const std::function<bool(const ListedChannel&)>& hidden)
{
    const std::vector<std::string> words = foldedWords(query);
    if (words.empty())
        return {};
    // The first channel shown for each guide id.
    QHash<QString, const ListedChannel*> byGuideId;
    for (const ListedChannel& listed : channels) {
        const QString id = listed.channel.epgChannelId.value_or(QString()).trimmed();
        // A hidden channel does not claim its guide id, so a later visible one with the same id
        // can still take it. The map points into `channels`, which must stay unchanged during the
        // call.
        if (!id.isEmpty() && !byGuideId.contains(id) && !hidden(listed))
            byGuideId.insert(id, &listed);
    }
    // A common word matches thousands of programmes: each is placed by whole
    // milliseconds, and only the few kept become hits with dates and texts.
    struct Shown
    {
        const ListedChannel* listed = nullptr;
        std::int64_t archiveFromMs = 0; // ended programmes from then on; max: none
        std::int64_t shiftMs = 0;       // the channel's guide times moved (a playlist's tvg-shift)
    };
    // Keyed by the address of the channel's string, not its text, so the guide id lookup and
    // archive start are worked out once per address instead of for each programme.
    std::unordered_map<const std::string*, Shown> shownFor;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Midnight comes from the calendar, so a day of 23 or 25 hours ends correctly; the week is a
    // fixed 168 hours from now.
    const qint64 tomorrowMs = QDateTime(now.date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 weekEndMs = nowMs + 7LL * 24 * 3600 * 1000;
    struct Candidate
    {
        std::int64_t startMs, stopMs; // as the channel shows them
        int number;
        const ListedChannel* listed;
        const xmltv::Row* row;
    };
    std::vector<Candidate> groups[4];
    for (const xmltv::TitleIndex::Programme& programme : titles.find(words)) {
        auto [at, added] = shownFor.try_emplace(programme.channel);
        if (added) {
            at->second.listed = byGuideId.value(QString::fromStdString(*programme.channel));
            const std::optional<QDateTime> archive =
                at->second.listed ? at->second.listed->channel.archiveStart(now) : std::nullopt;
            // With no archive the limit is the largest value, which no real start reaches, so that
            // channel gets nothing under "Earlier".
            at->second.archiveFromMs =
                archive ? archive->toMSecsSinceEpoch() : std::numeric_limits<std::int64_t>::max();
            if (at->second.listed)
                at->second.shiftMs =
                    std::int64_t(at->second.listed->channel.guideShiftMinutes) * 60'000;
        }
        const Shown& shown = at->second;
        if (!shown.listed)
            continue;
        const xmltv::Row& row = *programme.row;
        // The shift applies before any comparison: with 60 minutes, a row of 19:00–20:00 counts as
        // 20:00–21:00 and is on now at 20:30.
        const std::int64_t startMs = row.startMs + shown.shiftMs;
        const std::int64_t stopMs = row.stopMs + shown.shiftMs;
        OnTvHit::When when;
        // The stop is exclusive: at 20:00 a programme of 19:30–20:00 has ended, and shows only if
        // the archive reaches back to 19:30.
        if (startMs <= nowMs && nowMs < stopMs)
            when = OnTvHit::When::OnNow;
        else if (startMs > nowMs && startMs < weekEndMs)
            when = startMs < tomorrowMs ? OnTvHit::When::LaterToday : OnTvHit::When::ThisWeek;
        else if (startMs < nowMs && startMs >= shown.archiveFromMs)
            when = OnTvHit::When::Earlier;
        else
            continue;
        groups[int(when)].push_back({startMs, stopMs, shown.listed->number, shown.listed, &row});
    }
    QList<OnTvHit> hits;
    for (int g = 0; g < 4; ++g) {
        std::vector<Candidate>& group = groups[g];
        const bool recentFirst = g == int(OnTvHit::When::Earlier);
        const auto before = [&](const Candidate& a, const Candidate& b) {
            // Ended programmes run newest first, so the cut below drops the oldest; the other
            // groups keep the earliest starts. Equal starts go by channel number.
            if (a.startMs != b.startMs)
                return recentFirst ? a.startMs > b.startMs : a.startMs < b.startMs;
            return a.number < b.number;
        };
        const size_t kept = std::min(group.size(), size_t(kPerGroup));
        std::partial_sort(group.begin(), group.begin() + std::ptrdiff_t(kept), group.end(), before);
        for (size_t i = 0; i < kept; ++i) {
            const Candidate& candidate = group[i];
            OnTvHit hit;
            hit.when = OnTvHit::When(g);
            hit.channel = *candidate.listed;
            hit.title = utf8Text(candidate.row->title);
            hit.start = QDateTime::fromMSecsSinceEpoch(candidate.startMs);
            hit.stop = QDateTime::fromMSecsSinceEpoch(candidate.stopMs);
            hits.append(std::move(hit));
        }
    }
    return hits;
}

QString OnTvSearch::groupText(OnTvHit::When when)
{
    switch (when) {
    case OnTvHit::When::OnNow:
        return QStringLiteral("On now");
    case OnTvHit::When::LaterToday:
        return QStringLiteral("Later today");
    case OnTvHit::When::ThisWeek:
        return QStringLiteral("This week");
    case OnTvHit::When::Earlier:
        return QStringLiteral("Earlier · catch-up");
    }
    return {};
}

QString OnTvSearch::timeText(const OnTvHit& hit, const QDateTime& now, bool use24h)
{
    const QLocale english(QLocale::English);
    const QString span = clockText(hit.start.time(), use24h) + QStringLiteral(" – ") +
                         clockText(hit.stop.time(), use24h);
    // Only the start decides the day: a programme from 23:30 to 00:30 still reads "Yesterday"
    // after midnight while it is on. Hits carry local times, so `now` must be local too.
    const QDate day = hit.start.date();
    if (day == now.date())
        return span;
    if (day == now.date().addDays(1))
        return QStringLiteral("Tomorrow, ") + span;
    if (day == now.date().addDays(-1))
        return QStringLiteral("Yesterday, ") + span;
    return english.toString(day, QStringLiteral("ddd d MMM")) + QStringLiteral(", ") + span;
}

} // namespace velmora
