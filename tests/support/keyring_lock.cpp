/*
 * Locks and unlocks the default keyring collection by blocking D-Bus calls to the Secret Service.
 * Both functions first resolve the collection's path through the "default" alias and give up with
 * false when there is none. Unlocking also opens a session and sends the password as a Secret
 * structure, which the two streaming operators turn into D-Bus form and back.
 */
#include "keyring_lock.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

// The Secret Service's secret: (session, parameters, value, content type).
struct Secret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The order of the fields is the wire format: it must match the interface's structure and the
// reading operator below.
QDBusArgument& operator<<(QDBusArgument& arg, const Secret& secret)
{
    arg.beginStructure();
    arg << secret.session << secret.parameters << secret.value << secret.contentType;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Secret& secret)
{
    arg.beginStructure();
    arg >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(Secret)

namespace velmora::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kPath = QStringLiteral("/org/freedesktop/secrets");

QDBusObjectPath defaultCollection()
{
    QDBusInterface service(kService, kPath, QStringLiteral("org.freedesktop.Secret.Service"));
    // The service answers "/" for an alias that names no collection, and a failed call gives an
    // empty path here; callers check for both.
    const QDBusReply<QDBusObjectPath> alias =
        service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    return alias.isValid() ? alias.value() : QDBusObjectPath();
}

} // namespace

bool lockKeyring()
{
    const QDBusObjectPath collection = defaultCollection();
    if (collection.path().isEmpty() || collection.path() == QLatin1String("/"))
        return false;
    QDBusInterface service(kService, kPath, QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusMessage reply = service.call(
        QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection}));
    // True means that the service answered without a D-Bus error; the contents of the reply are
    // not read.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool unlockKeyring(const QString& password)
{
    // QtDBus can marshal a Secret inside a QVariant once its operators are registered, so this
    // comes before the call that sends one.
    qDBusRegisterMetaType<Secret>();
    const QDBusObjectPath collection = defaultCollection();
    if (collection.path().isEmpty() || collection.path() == QLatin1String("/"))
        return false;
    QDBusInterface service(kService, kPath, QStringLiteral("org.freedesktop.Secret.Service"));
    // The reply holds two values, the algorithm's output and then the session's path, hence the
    // size check and the index 1 below.
    const QDBusMessage opened = service.call(QStringLiteral("OpenSession"), QStringLiteral("plain"),
                                             QVariant::fromValue(QDBusVariant(QString())));
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        return false;
    // A "plain" session has no cipher parameters, and the value is the password's own bytes.
    const Secret secret{opened.arguments().at(1).value<QDBusObjectPath>(),
                        {},
                        password.toUtf8(),
                        QStringLiteral("text/plain")};
    // gnome-keyring unlocks without a prompt through this interface.
    QDBusInterface internal(
        kService, kPath,
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"));
    const QDBusMessage reply =
        internal.call(QStringLiteral("UnlockWithMasterPassword"), QVariant::fromValue(collection),
                      QVariant::fromValue(secret));
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace velmora::test
