/*
 * Computes a programme's progress and cuts a channel's programmes down to what a guide row shows;
 * the cut relies on start order.
 */
#include "epg_entry.h"

#include <algorithm>

namespace velmora {

double EpgEntry::progress(const QDateTime& now) const
{
    const qint64 length = start.secsTo(stop);
    if (length < 1)
        return 0;
    // A 30-minute programme gives 0.5 after 15 minutes; before the start or after the stop the
    // clamp holds it at 0 or 1.
    return std::clamp(double(start.secsTo(now)) / double(length), 0.0, 1.0);
}

QList<EpgEntry> programmesForRow(const QList<EpgEntry>& programmes, const QDateTime& now,
                                 const QDateTime& keepFrom, int coming)
{
    QList<EpgEntry> kept;
    std::copy_if(programmes.begin(), programmes.end(), std::back_inserter(kept),
                 [&](const EpgEntry& entry) { return entry.stop > keepFrom; });
    if (kept.isEmpty())
        return programmes.mid(0, coming);
    const auto firstComing = std::find_if(kept.begin(), kept.end(),
                                          [&](const EpgEntry& entry) { return entry.stop > now; });
    // With 3 kept programmes already ended and coming at 4, the first 7 are returned. mid() stops
    // at the end of a shorter list.
    return kept.mid(0, int(firstComing - kept.begin()) + coming);
}

} // namespace velmora
