#pragma once

#include "core/services/catalogue_records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace velmora {

namespace xmltv {
class TitleIndex;
}

// A programme of the guide whose title matches a search, on a channel of
// the account.
struct OnTvHit
{
    // The groups, in the order the search shows them.
    enum class When { OnNow, LaterToday, ThisWeek, Earlier };

    When when = When::OnNow;
    ListedChannel channel;
    QString title;
    QDateTime start;
    QDateTime stop;
};

// The hits of `query` in the guide: programmes whose title holds every
// typed word (case and accents set aside, as the catalogue search does), on
// the channels of `channels` that carry their guide id and are not
// `hidden`. Grouped on now, later today, later this week, and ended ones
// still in their channel's catch-up archive (most recent first); each group
// by start, at most kPerGroup of it. A programme carried by several channels
// shows once, on the first of them.
struct OnTvSearch
{
    static constexpr int kPerGroup = 40;
    static QList<OnTvHit> find(const xmltv::TitleIndex& titles,
                               const QList<ListedChannel>& channels, const QString& query,
                               const QDateTime& now,
                               const std::function<bool(const ListedChannel&)>& hidden);
    // "On now", "Later today", "This week", "Earlier · catch-up".
    static QString groupText(OnTvHit::When when);
    // "21:00 – 22:00" today, else "Tue 5 Jan, 21:00"; `use24h` picks the clock.
    static QString timeText(const OnTvHit& hit, const QDateTime& now, bool use24h);
};

} // namespace velmora
