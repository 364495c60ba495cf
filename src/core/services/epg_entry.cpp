#include "epg_entry.h"

#include <algorithm>

namespace velmora {

double EpgEntry::progress(const QDateTime& now) const
{
    const qint64 length = start.secsTo(stop);
    if (length < 1)
        return 0;
    return std::clamp(double(start.secsTo(now)) / double(length), 0.0, 1.0);
}

} // namespace velmora
