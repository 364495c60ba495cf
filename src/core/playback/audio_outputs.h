#pragma once

#include <QString>

namespace velmora {

// The engine's audio outputs, in order, for the sound paths this machine
// has: the desktop's sound servers whose sockets are there, ALSA when the
// kernel lists a sound card, then silence. An output tried without its
// server or device prints its failure to the terminal (and finds nothing).
QString presentAudioOutputs();

// The same for a runtime folder, a PULSE_SERVER setting and the kernel's
// list of sound cards (a file like /proc/asound/cards).
QString audioOutputsFor(const QString& runtimeDir, bool pulseServerSet, const QString& cardsFile);

} // namespace velmora
