#pragma once

#include "core/services/store/preferences.h"

#include <QtGlobal>

namespace velmora {

struct Services;

// Whether an update in `mode` is due, given the last one at `lastMs` and
// the time `nowMs`.
bool due(Preferences::AutoUpdate mode, qint64 lastMs, qint64 nowMs);

// Renews what is due of the playlist and the guide. Returns at once: the
// playlist is only forgotten (screens fetch it again when they need it) and
// the guide refresh runs on by itself, waiting for a load under way; the
// guide's time is stamped when it has read a new guide.
void applyAutoUpdates(const Services& services, qint64 nowMs);

} // namespace velmora
