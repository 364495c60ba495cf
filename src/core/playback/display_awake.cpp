/*
 * Turns a count of holders into one screen-saver inhibition over the session bus. The first hold()
 * sends an asynchronous request whose reply brings a cookie, and the last release() hands that
 * cookie back. Holders may come and go before the reply arrives, so its handler looks at the count
 * again.
 */
#include "display_awake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace velmora {

namespace {

QDBusMessage screenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

} // namespace

DisplayAwake* DisplayAwake::instance()
{
    static DisplayAwake* awake = new DisplayAwake;
    return awake;
}

void DisplayAwake::hold()
{
    if (++m_holders == 1)
        inhibit();
}

void DisplayAwake::release()
{
    if (m_holders == 0)
        return;
    if (--m_holders == 0)
        uninhibit();
}

// A desktop without the screen-saver service simply answers with an error,
// which changes nothing: the video still plays.
void DisplayAwake::inhibit()
{
    // A release and a new hold can both come while the first request is unanswered; a second
    // request would overwrite one cookie and leave its inhibition without a release.
    if (m_cookie != 0 || m_asking)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Velmora TV") << QStringLiteral("Playing video");
    m_asking = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_asking = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        m_cookie = reply.value();
        // That last release() found no cookie to hand back, so it is done here.
        if (m_holders == 0) // every video closed while we were asking
            uninhibit();
    });
}

void DisplayAwake::uninhibit()
{
    if (m_cookie == 0)
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << m_cookie;
    // Cleared without waiting for an answer, so the next hold() can ask anew.
    m_cookie = 0;
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace velmora
