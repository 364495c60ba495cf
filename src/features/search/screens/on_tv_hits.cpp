#include "on_tv_hits.h"

#include "core/catalogue_index/index_rows.h"
#include "core/services/on_worker.h"
#include "core/xmltv/title_index.h"
#include "shared/clock_text.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <string>

namespace velmora {

namespace {

std::vector<std::string> foldedWords(const QString& query)
{
    std::vector<std::string> words;
    const std::string folded = index::foldForSearch(query.toStdString());
    size_t at = 0;
    while (at < folded.size()) {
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
        if (!id.isEmpty() && !byGuideId.contains(id) && !hidden(listed))
            byGuideId.insert(id, &listed);
    }
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const QDate today = now.date();
    const qint64 weekEndMs = nowMs + 7LL * 24 * 3600 * 1000;
    QList<OnTvHit> groups[4];
    QString lastChannel;
    const ListedChannel* channel = nullptr;
    for (const xmltv::TitleIndex::Programme& programme : titles.find(words)) {
        const QString guideId = QString::fromStdString(*programme.channel);
        if (guideId != lastChannel) {
            lastChannel = guideId;
            channel = byGuideId.value(guideId);
        }
        if (!channel)
            continue;
        const xmltv::Row& row = *programme.row;
        OnTvHit hit;
        hit.start = QDateTime::fromMSecsSinceEpoch(row.startMs);
        hit.stop = QDateTime::fromMSecsSinceEpoch(row.stopMs);
        if (row.startMs <= nowMs && nowMs < row.stopMs) {
            hit.when = OnTvHit::When::OnNow;
        } else if (row.startMs > nowMs) {
            if (row.startMs >= weekEndMs)
                continue;
            hit.when =
                hit.start.date() == today ? OnTvHit::When::LaterToday : OnTvHit::When::ThisWeek;
        } else {
            const std::optional<QDateTime> archive = channel->channel.archiveStart(now);
            if (!archive || hit.start < *archive)
                continue;
            hit.when = OnTvHit::When::Earlier;
        }
        hit.channel = *channel;
        hit.title = utf8Text(row.title);
        groups[int(hit.when)].append(std::move(hit));
    }
    QList<OnTvHit> hits;
    for (int g = 0; g < 4; ++g) {
        QList<OnTvHit>& group = groups[g];
        const bool recentFirst = g == int(OnTvHit::When::Earlier);
        std::stable_sort(group.begin(), group.end(), [&](const OnTvHit& a, const OnTvHit& b) {
            if (a.start != b.start)
                return recentFirst ? a.start > b.start : a.start < b.start;
            return a.channel.number < b.channel.number;
        });
        hits.append(group.mid(0, kPerGroup));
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
