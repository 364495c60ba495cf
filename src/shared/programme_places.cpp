/*
 * Turns guide entries into minute spans inside one time window, and those spans into pixel widths.
 * Entries outside the window are skipped and the rest clipped to it.
 */
#include "programme_places.h"

#include <algorithm>

namespace velmora {

double ProgrammePlace::width(double pixelsPerMinute, double gap) const
{
    // One minute at 1.5 pixels less a gap of 2 would be -0.5, so it becomes 0.
    return std::max(0.0, minutes * pixelsPerMinute - gap);
}

QList<ProgrammePlace> placeProgrammes(const QList<EpgEntry>& programmes,
                                      const QDateTime& windowStart, int windowMinutes)
{
    const QDateTime windowEnd = windowStart.addSecs(qint64(windowMinutes) * 60);
    // Whole minutes from the window's start, as the guide's ruler counts them.
    const auto minuteOf = [&](const QDateTime& time) { return windowStart.secsTo(time) / 60; };
    QList<ProgrammePlace> places;
    for (qsizetype i = 0; i < programmes.size(); ++i) {
        const EpgEntry& programme = programmes[i];
        // Touching an edge is not enough: a programme that stops exactly at windowStart is left
        // out.
        if (!(programme.stop > windowStart && programme.start < windowEnd))
            continue;
        const qint64 first = programme.start < windowStart ? 0 : minuteOf(programme.start);
        // Both ends are rounded down before subtracting, so neighbours meeting at 20:10:30 share
        // minute 10. In a window from 20:00, 19:45 to 20:30 gives start 0 and 30 minutes.
        const qint64 last = programme.stop > windowEnd ? windowMinutes : minuteOf(programme.stop);
        places.append(ProgrammePlace{int(i), int(first), int(last - first)});
    }
    return places;
}

} // namespace velmora
