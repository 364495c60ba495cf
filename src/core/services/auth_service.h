#pragma once

#include "dns_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>
#include <utility>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// Whether the user is signed in to a provider. Nothing of it is persisted:
// every run starts signed out, and the sign-in page may sign the last account
// in once (see takeAutomaticSignIn).
class AuthService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)

public:
    static AuthService* instance();
    static AuthService* create(QQmlEngine*, QJSEngine*);

    bool isLoggedIn() const { return m_isLoggedIn; }

    QCoro::Task<> bootstrap();

    // Signs in to the provider through a server profile. Fails with a
    // UserError whose text is shown as it stands: "Please select a server",
    // "Invalid username or password" (or the panel's reason, see
    // refusalText) or "Cannot reach the server. Check the server URL and
    // your connection.". A failed sign-in leaves the account signed in, if
    // any, in use with everything kept of it. One sign-in at a time: another one
    // (the phone's while the keyboard's runs) waits for it, and ends without
    // touching anything when the first one signed in.
    QCoro::Task<> login(std::optional<QString> dnsProfileId, QString username, QString password);
    // Signs in through an address the user typed (checked by ServerAddress),
    // with an optional guide address. On success the server is kept beside
    // the backend's ones (an address kept before keeps its entry) and the
    // account is saved for it. A server that is no panel fails with
    // "This address does not answer like an Xtream Codes server".
    QCoro::Task<> loginAt(QString hostUrl, std::optional<QString> epgUrl, QString username,
                          QString password);
    // Signs in with a playlist: its address (a web address or a file, see
    // PlaylistService::normalised) is read whole, and on success kept beside
    // the servers, in protected storage, with a login of its own. The guide
    // is `epgUrl`, else the first of the playlist's own guides that loads.
    // Fails with PlaylistService's texts.
    QCoro::Task<> loginPlaylist(QString address, std::optional<QString> epgUrl);
    // The backend's server or a typed-in one, by id; none when unknown.
    static std::optional<DnsProfile> serverById(const QString& id);
    QCoro::Task<> logout();

    // Start-up allows the sign-in page one automatic sign-in with the last
    // saved login; the page takes it at its first showing, so signing out
    // later in the run lands on the page and stays there.
    void allowAutomaticSignIn() { m_automaticSignIn = true; }
    bool takeAutomaticSignIn() { return std::exchange(m_automaticSignIn, false); }

    // The sign-in page's text for an account the provider refuses, by the
    // status it gives.
    static QString refusalText(const QString& status);

signals:
    void isLoggedInChanged();
    // Another account signed in, or the one signed in signed out: everything
    // kept of the previous one has been dropped (category lists, the
    // catalogue index, the guide); what else keeps account data drops it now.
    void accountChanged();
    void signInSettled(); // a sign-in attempt ended, whatever its outcome

protected:
    void setLoggedIn(bool loggedIn);

private:
    AuthService() = default;
    // Waits while another sign-in runs; true when it signed in, so that this
    // one has nothing left to do.
    QCoro::Task<bool> waitForOtherSignIn();
    // `keep`: the server was typed in now and is kept once it signed in.
    QCoro::Task<> signIn(DnsProfile server, bool keep, QString username, QString password);
    // `keep`: a typed-in playlist, kept (or refreshed) among the servers.
    QCoro::Task<> signInPlaylist(DnsProfile server, bool keep);
    // The first of the guides that loads becomes the session's.
    QCoro::Task<> loadFirstGuide(QStringList urls, int attempt);
    void forgetAccountData();

    bool m_isLoggedIn = false;
    bool m_signingIn = false;
    bool m_automaticSignIn = false;
    int m_attempt = 0; // raised by every attempt and by sign-out
};

} // namespace velmora
