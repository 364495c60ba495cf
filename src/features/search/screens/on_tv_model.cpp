/*
 * Offers the guide hits of a search to a QML list, one row per hit. setHits swaps in a new list
 * and writes the time texts beside it; data then answers a role from either list by row number, so
 * the two must keep the same length and order.
 */
#include "on_tv_model.h"

namespace velmora {

int OnTvModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant OnTvModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const OnTvHit& hit = m_hits[index.row()];
    switch (role) {
    case GroupRole:
        return OnTvSearch::groupText(hit.when);
    case TitleRole:
        return hit.title;
    case ChannelRole:
        return hit.channel.channel.name;
    case NumberRole:
        return hit.channel.number;
    case LogoRole:
        return hit.channel.channel.logoUrl.value_or(QString());
    case TimeRole:
        // Written in setHits, so the text keeps to the `now` and the clock given there until the
        // next call.
        return m_times[index.row()];
    case OnNowRole:
        return hit.when == OnTvHit::When::OnNow;
    case CatchupRole:
        return hit.when == OnTvHit::When::Earlier;
    default:
        return {};
    }
}

QHash<int, QByteArray> OnTvModel::roleNames() const
{
    return {{GroupRole, "group"},   {TitleRole, "title"},    {ChannelRole, "channel"},
            {NumberRole, "number"}, {LogoRole, "logo"},      {TimeRole, "time"},
            {OnNowRole, "onNow"},   {CatchupRole, "catchup"}};
}

void OnTvModel::setHits(QList<OnTvHit> hits, const QDateTime& now, bool use24h)
{
    // Both lists change inside the reset, so a view that reads rows afterwards finds a time for
    // every hit.
    beginResetModel();
    m_hits = std::move(hits);
    m_times.clear();
    for (const OnTvHit& hit : m_hits)
        m_times.append(OnTvSearch::timeText(hit, now, use24h));
    endResetModel();
}

} // namespace velmora
