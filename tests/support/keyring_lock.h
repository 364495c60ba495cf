#pragma once

#include <QString>

namespace velmora::test {

// Locks and unlocks the default collection of the Secret Service that the
// test run starts (gnome-keyring, unlocked with the run's password): a locked
// collection is how protected storage refuses a job for a while. The
// password is what scripts/test echoes into the daemon, newline and all.
bool lockKeyring();
bool unlockKeyring(const QString& password = QStringLiteral("velmora-test\n"));

} // namespace velmora::test
