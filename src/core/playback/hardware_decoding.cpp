#include "hardware_decoding.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

QString hardwareDecoding(const QString& devices)
{
#ifdef Q_OS_LINUX
    if (QFileInfo::exists(devices + QStringLiteral("/nvidiactl")))
        return QStringLiteral("auto-safe"); // NVIDIA's driver: CUDA and VDPAU are there
    const QDir dri(devices + QStringLiteral("/dri"));
    if (!dri.entryList({QStringLiteral("renderD*")}, QDir::AllEntries | QDir::System).isEmpty())
        return QStringLiteral("vaapi"); // Intel and AMD
    return QStringLiteral("no");
#else
    Q_UNUSED(devices);
    return QStringLiteral("auto-safe"); // the system's own decoders, nothing to probe
#endif
}

} // namespace velmora
