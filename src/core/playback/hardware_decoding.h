#pragma once

#include <QString>

namespace velmora {

// What to give the engine as "hwdec" on this machine. The engine's
// "auto-safe" also probes CUDA and VDPAU where they are not installed, and
// their loaders print to the console at every stream opened: only the
// decoders whose devices exist are named. `devices` is where the device
// nodes live ("/dev"); tests hand in a folder of their own.
QString hardwareDecoding(const QString& devices = QStringLiteral("/dev"));

} // namespace velmora
