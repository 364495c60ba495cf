#pragma once

#include "core/services/app_settings.h"

namespace velmora {

// Starts the stand-in servers on loopback for the rest of the run and gives
// the settings that point the product at them.
AppSettings startDemoPeers(AppSettings settings);

} // namespace velmora
