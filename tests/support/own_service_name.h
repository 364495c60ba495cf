#pragma once

#include <QString>
#include <QUuid>

namespace velmora::test {

// A keyring service name no other test process uses: tests run side by side
// and share one Secret Service, so one test's entries never meet another's.
inline QString ownServiceName(const QString& part)
{
    return QStringLiteral("VelmoraTV-test-") + part + u'-' +
           QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace velmora::test
