/*
 * Builds a comma-separated output list from what the machine shows: sockets in the runtime folder,
 * the Pulse setting and the kernel's card list. presentAudioOutputs passes the real environment to
 * audioOutputsFor and keeps the first answer.
 */
#include "audio_outputs.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace velmora {

namespace {

bool hasSoundCard(const QString& cardsFile)
{
    QFile cards(cardsFile);
    // A list that cannot be opened counts as no card.
    return cards.open(QIODevice::ReadOnly) && !cards.read(4096).contains("no soundcards");
}

} // namespace

QString audioOutputsFor(const QString& runtimeDir, bool pulseServerSet, const QString& cardsFile)
{
    QStringList outputs;
    if (!runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/pipewire-0")))
        outputs.append(QStringLiteral("pipewire"));
    if (pulseServerSet ||
        (!runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/pulse/native"))))
        outputs.append(QStringLiteral("pulse"));
    if (hasSoundCard(cardsFile))
        outputs.append(QStringLiteral("alsa"));
    // Added without a test, so the result is never empty: with nothing found it is just "null".
    outputs.append(QStringLiteral("null"));
    return outputs.join(u',');
}

QString presentAudioOutputs()
{
    // Once a run: engines open by the dozen.
    static const QString outputs = audioOutputsFor(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                                   !qEnvironmentVariableIsEmpty("PULSE_SERVER"),
                                                   QStringLiteral("/proc/asound/cards"));
    return outputs;
}

} // namespace velmora
