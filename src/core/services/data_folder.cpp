/*
 * Builds the application's folder path afresh on each call, treating an empty APPDATA like an
 * unset one.
 */
#include "data_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace velmora {

QString dataFolder()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    const QString root =
        !appData.isEmpty() ? appData
                           : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return root + QStringLiteral("/VelmoraTV");
}

bool ensureDataFolder()
{
    // mkpath also succeeds when the folder already exists.
    return QDir().mkpath(dataFolder());
}

} // namespace velmora
