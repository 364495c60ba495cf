#include "auth_service.h"

#include "api_client.h"
#include "content_cache.h"
#include "core/net/errors.h"
#include "dns_service.h"
#include "epg_guide.h"
#include "local_store.h"
#include "playlist_catalogue.h"
#include "playlist_service.h"
#include "xtream_service.h"
#include "xtream_session.h"

#include <QCoroSignal>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QUrl>

namespace velmora {

AuthService* AuthService::instance()
{
    static AuthService* service = new AuthService();
    return service;
}

AuthService* AuthService::create(QQmlEngine*, QJSEngine*)
{
    // The engine would otherwise own what this factory returns and could delete the instance that
    // C++ code shares.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QCoro::Task<> AuthService::bootstrap()
{
    setLoggedIn(false);
    co_return;
}

std::optional<DnsProfile> AuthService::serverById(const QString& id)
{
    if (std::optional<DnsProfile> listed = DnsService::instance()->byId(id))
        return listed;
    if (const auto typed = LocalStore::instance()->localServer(id))
        return DnsProfile{typed->id, typed->title,  typed->hostUrl,
                          false,     typed->epgUrl, typed->playlist};
    return std::nullopt;
}

QCoro::Task<bool> AuthService::waitForOtherSignIn()
{
    bool waited = false;
    // A loop, because one signal can wake several waiters: the first to resume may start its own
    // attempt, and the others must then wait again.
    while (m_signingIn) {
        waited = true;
        co_await qCoro(this, &AuthService::signInSettled);
    }
    // Without a wait the result is false even when signed in, so a user can switch accounts. It is
    // also false after a failed attempt, and the waiting one then takes its turn.
    co_return waited&& m_isLoggedIn; // another way in finished first; its session stands
}

QCoro::Task<> AuthService::login(std::optional<QString> dnsProfileId, QString username,
                                 QString password)
{
    QCoro::Task<bool> waiting = waitForOtherSignIn();
    if (co_await std::move(waiting))
        co_return;
    const auto profile = dnsProfileId ? serverById(*dnsProfileId) : std::nullopt;
    if (!profile || profile->hostUrl.isEmpty())
        throw UserError(QStringLiteral("Please select a server"));
    if (profile->playlist) {
        QCoro::Task<> reading = signInPlaylist(*profile, profile->id.startsWith(u"local-"));
        co_await std::move(reading);
        co_return;
    }
    QCoro::Task<> signingIn = signIn(*profile, false, username, password);
    co_await std::move(signingIn);
}

QCoro::Task<> AuthService::loginAt(QString hostUrl, std::optional<QString> epgUrl, QString username,
                                   QString password)
{
    QCoro::Task<bool> waiting = waitForOtherSignIn();
    if (co_await std::move(waiting))
        co_return;
    if (hostUrl.isEmpty())
        throw UserError(QStringLiteral("Please select a server"));
    // The same address typed again keeps its entry, and its accounts.
    const auto known = LocalStore::instance()->localServerAt(hostUrl);
    DnsProfile server{known ? known->id : store::LocalServers::newId(), QUrl(hostUrl).host(),
                      hostUrl, false, epgUrl};
    QCoro::Task<> signingIn = signIn(server, true, username, password);
    co_await std::move(signingIn);
}

QCoro::Task<> AuthService::loginPlaylist(QString address, std::optional<QString> epgUrl)
{
    QCoro::Task<bool> waiting = waitForOtherSignIn();
    if (co_await std::move(waiting))
        co_return;
    if (address.isEmpty())
        throw UserError(QStringLiteral("Please select a server"));
    const auto known = LocalStore::instance()->localServerAt(address);
    DnsProfile server{known ? known->id : store::LocalServers::newId(),
                      PlaylistService::titleOf(address),
                      address,
                      false,
                      epgUrl,
                      true};
    QCoro::Task<> reading = signInPlaylist(server, true);
    co_await std::move(reading);
}

QCoro::Task<> AuthService::signInPlaylist(DnsProfile server, bool keep)
{
    m_signingIn = true;
    const int attempt = ++m_attempt;
    const auto settled = qScopeGuard([this] {
        m_signingIn = false;
        emit signInSettled();
    });
    // Read whole before anything changes: a playlist that fails leaves the
    // account signed in, if any, in use.
    QCoro::Task<std::shared_ptr<const PlaylistCatalogue>> reading =
        PlaylistService::instance()->load(server.hostUrl);
    std::shared_ptr<const PlaylistCatalogue> catalogue = co_await std::move(reading);
    if (attempt != m_attempt)
        co_return;
    // The address as it is (configure() would trim a "/" the server may need).
    XtreamSession candidate;
    candidate.baseUrl = server.hostUrl;
    candidate.username = QString();
    candidate.password = QString();
    candidate.playlist = catalogue;
    // Even the same playlist read again may hold other titles: what was kept
    // of it is dropped.
    forgetAccountData();
    XtreamSession* session = XtreamSession::instance();
    *session = std::move(candidate);
    setLoggedIn(true);
    LocalStore* store = LocalStore::instance();
    if (keep)
        store->addLocalServer(
            store::LocalServer{server.id, server.title, server.hostUrl, server.epgUrl, true});
    store->addAccount(server.id, QString(), QString());
    QStringList guides;
    if (server.epgUrl && !server.epgUrl->isEmpty())
        guides.append(*server.epgUrl);
    else
        guides = catalogue->guideUrls();
    if (!guides.isEmpty())
        session->epgUrl = guides.first();
    loadFirstGuide(guides, attempt); // runs on without us
}

QCoro::Task<> AuthService::loadFirstGuide(QStringList urls, int attempt)
{
    EpgGuide* guide = EpgGuide::instance();
    for (const QString& url : urls) {
        if (attempt != m_attempt)
            co_return;
        XtreamSession::instance()->epgUrl = url;
        QCoro::Task<> loading = guide->loadFromUrl(url);
        co_await std::move(loading);
        if (attempt != m_attempt || (guide->loaded() && guide->loadedUrl() == url))
            co_return;
    }
    // None loaded: updates and the settings ask the first again.
    if (!urls.isEmpty() && attempt == m_attempt)
        XtreamSession::instance()->epgUrl = urls.first();
}

QCoro::Task<> AuthService::signIn(DnsProfile server, bool keep, QString username, QString password)
{
    m_signingIn = true;
    const int attempt = ++m_attempt;
    // Runs on every way out, exceptions included. The flag falls before the signal because woken
    // waiters test it again.
    const auto settled = qScopeGuard([this] {
        m_signingIn = false;
        emit signInSettled();
    });
    // A sign-out while the provider answers: the attempt leaves the session alone.
    const auto current = [this, attempt] { return attempt == m_attempt; };
    // The id decides, not `keep`: a kept server chosen again through login() comes with `keep`
    // false but is still a typed-in one.
    const bool typedIn = server.id.startsWith(u"local-");

    // No co_await may stand inside a catch block: the outcome is carried out.
    bool unreachable = false;
    std::optional<QString> tooLarge;
    try {
        // Checked on an account of its own: until the provider lets it in,
        // the account signed in (if any) stays in use, whole.
        QCoro::Task<XtreamService::AccountAnswer> checking =
            XtreamService::instance()->authenticate(server.hostUrl, username, password);
        XtreamService::AccountAnswer answer = co_await std::move(checking);
        // Tested before the answer is looked at, so after a sign-out even a refusal ends quietly.
        if (!current())
            co_return;
        if (!answer.accepted)
            throw UserError(refusalText(answer.account.status));
        XtreamSession* session = XtreamSession::instance();
        // Must come before the session is overwritten, since sameAccount() compares with the old
        // one. Signing in again to the same account keeps its caches.
        if (!m_isLoggedIn || !session->sameAccount(answer.account))
            forgetAccountData();
        *session = std::move(answer.account);
        setLoggedIn(true);
        LocalStore* store = LocalStore::instance();
        if (keep)
            store->addLocalServer(
                store::LocalServer{server.id, server.title, server.hostUrl, server.epgUrl});
        // Saved only after the provider accepted the login, so a mistyped password is not stored
        // here.
        store->addAccount(server.id, username, password);
        session->epgUrl = server.epgUrl;
        // A typed-in server without a guide address: the panel's own guide.
        if (typedIn && (!server.epgUrl || server.epgUrl->isEmpty()))
            session->epgUrl = session->xmltvUrl();
        if (session->epgUrl && !session->epgUrl->isEmpty())
            EpgGuide::instance()->loadFromUrl(*session->epgUrl); // runs on without us
    } catch (const RequestError& error) {
        unreachable = true;
        // It answered, with more than any panel sends: say so, not "cannot reach".
        if (error.kind() == RequestError::Kind::TooLarge)
            tooLarge = error.message();
    }
    if (unreachable) {
        throw UserError(tooLarge.value_or(
            QStringLiteral("Cannot reach the server. Check the server URL and your connection.")));
    }
}

QCoro::Task<> AuthService::logout()
{
    // Raised first, so that an attempt still waiting finds itself outdated and returns without
    // signing in. m_signingIn stays set until that attempt ends, and a new sign-in waits for it.
    ++m_attempt;
    ApiClient::instance()->clearTokens();
    forgetAccountData();
    XtreamSession::instance()->clear();
    // Comes last, so that listeners to the flag find the session and caches already cleared.
    setLoggedIn(false);
    co_return;
}

void AuthService::forgetAccountData()
{
    ContentCache::instance()->clear();
    XtreamService::instance()->forgetCatalogue();
    EpgGuide::instance()->forget();
    // Sent after the caches are dropped, but while the session still holds the previous account,
    // as both callers replace or clear it afterwards.
    emit accountChanged();
}

QString AuthService::refusalText(const QString& status)
{
    // The panel says why it refuses an account it knows.
    const QString said = status.trimmed().toLower();
    if (said == u"banned")
        return QStringLiteral("This account is banned. Contact your provider.");
    if (said == u"disabled")
        return QStringLiteral("This account is disabled. Contact your provider.");
    // Any other status, an empty one included, gets this general text.
    return QStringLiteral("Invalid username or password");
}

void AuthService::setLoggedIn(bool loggedIn)
{
    if (m_isLoggedIn == loggedIn)
        return;
    m_isLoggedIn = loggedIn;
    emit isLoggedInChanged();
}

} // namespace velmora
