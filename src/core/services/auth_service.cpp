#include "auth_service.h"

#include "api_client.h"
#include "core/net/errors.h"
#include "dns_service.h"
#include "epg_guide.h"
#include "local_store.h"
#include "xtream_service.h"
#include "xtream_session.h"

#include <QCoroSignal>
#include <QQmlEngine>
#include <QScopeGuard>

namespace velmora {

AuthService* AuthService::instance()
{
    static AuthService* service = new AuthService();
    return service;
}

AuthService* AuthService::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QCoro::Task<> AuthService::bootstrap()
{
    setLoggedIn(false);
    co_return;
}

QCoro::Task<> AuthService::login(std::optional<QString> dnsProfileId, QString username,
                                 QString password)
{
    bool waited = false;
    while (m_signingIn) {
        waited = true;
        co_await qCoro(this, &AuthService::signInSettled);
    }
    if (waited && m_isLoggedIn)
        co_return; // another way in finished first; its session stands
    const auto profile = dnsProfileId ? DnsService::instance()->byId(*dnsProfileId) : std::nullopt;
    if (!profile || profile->hostUrl.isEmpty())
        throw UserError(QStringLiteral("Please select a server"));

    m_signingIn = true;
    const int attempt = ++m_attempt;
    const auto settled = qScopeGuard([this] {
        m_signingIn = false;
        emit signInSettled();
    });
    // A sign-out while the provider answers: the attempt leaves the session alone.
    const auto current = [this, attempt] { return attempt == m_attempt; };

    // No co_await may stand inside a catch block: the outcome is carried out.
    bool unreachable = false;
    try {
        QCoro::Task<bool> checking =
            XtreamService::instance()->authenticate(profile->hostUrl, username, password);
        const bool accepted = co_await std::move(checking);
        if (!current()) {
            XtreamSession::instance()->clear();
            co_return;
        }
        if (!accepted)
            throw UserError(QStringLiteral("Invalid username or password"));
        setLoggedIn(true);
        LocalStore::instance()->addAccount(dnsProfileId.value_or(QString()), username, password);
        XtreamSession::instance()->epgUrl = profile->epgUrl;
        if (profile->epgUrl && !profile->epgUrl->isEmpty())
            EpgGuide::instance()->loadFromUrl(*profile->epgUrl); // runs on without us
    } catch (const RequestError&) {
        unreachable = true;
    }
    if (unreachable) {
        if (current())
            XtreamSession::instance()->clear();
        throw UserError(
            QStringLiteral("Cannot reach the server. Check the server URL and your connection."));
    }
}

QCoro::Task<> AuthService::logout()
{
    ++m_attempt;
    ApiClient::instance()->clearTokens();
    XtreamSession::instance()->clear();
    setLoggedIn(false);
    co_return;
}

void AuthService::setLoggedIn(bool loggedIn)
{
    if (m_isLoggedIn == loggedIn)
        return;
    m_isLoggedIn = loggedIn;
    emit isLoggedInChanged();
}

} // namespace velmora
