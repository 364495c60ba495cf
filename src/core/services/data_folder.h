#pragma once

#include <QString>

namespace velmora {

// The folder that holds store.json, the guide and the catalogue index:
// $APPDATA/VelmoraTV when APPDATA is set, otherwise the platform's per-user
// application-data folder. Never the temporary directory, which the system
// may empty at any reboot and take the user's library with it.
QString dataFolder();

// Creates the folder with missing parents; false when that fails.
bool ensureDataFolder();

} // namespace velmora
