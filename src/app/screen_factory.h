#pragma once

#include <QString>
#include <QVariantMap>

class QObject;

namespace velmora {

// The composition root of the pages: makes the screen a route names, with
// the process's services and the route's arguments in their typed form.
// Null for a class no route uses.
QObject* makeScreen(const QString& screenClass, const QVariantMap& args);

} // namespace velmora
