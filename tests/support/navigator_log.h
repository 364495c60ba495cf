#pragma once

#include "shared/services.h"

#include <QStringList>

namespace velmora::test {

// A navigator that moves nowhere and writes down each move it is asked for:
// "push /x", "go /x", "replace /x", "back /home" ("back" alone with no home).
struct NavigatorLog
{
    QStringList moves;

    Navigator navigator()
    {
        const auto log = [this](const char* move) {
            return [this, move](const QString& where) {
                moves.append((QString::fromLatin1(move) + u' ' + where).trimmed());
            };
        };
        return {log("push"), log("go"), log("replace"), log("back")};
    }
};

} // namespace velmora::test
