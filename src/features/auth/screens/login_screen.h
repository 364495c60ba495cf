#pragma once

#include "core/services/device_service.h"
#include "core/services/dns_service.h"
#include "core/services/xtream_session.h"
#include "saved_logins_model.h"
#include "shared/screens/screen.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// "/login": a server, a user name and a password, or a QR code that a phone
// completes while this screen polls the backend. Both end in AuthService.login.
class LoginScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(QVariantList servers READ servers NOTIFY serversChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE selectServer NOTIFY selectionChanged)
    Q_PROPERTY(bool loadingServers READ loadingServers NOTIFY serversChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString serverError READ serverError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    // "Other server…" is chosen: the form asks for the address.
    Q_PROPERTY(bool otherSelected READ otherSelected NOTIFY selectionChanged)
    // "Playlist (M3U)…" is chosen: the form asks for its address.
    Q_PROPERTY(bool playlistSelected READ playlistSelected NOTIFY selectionChanged)
    // A playlist is chosen, new or kept: there is no user name or password.
    Q_PROPERTY(bool accountless READ accountless NOTIFY selectionChanged)
    // A typed-in server is chosen: it can be removed from the list.
    Q_PROPERTY(bool localSelected READ localSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString addressError READ addressError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString guideError READ guideError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString qrPayload READ qrPayload NOTIFY phoneChanged)
    // Phone sign-in goes through the product's backend: without one it is
    // not offered.
    Q_PROPERTY(bool phoneSignIn READ phoneSignIn NOTIFY phoneChanged)
    // What the phone panel says under its code: waiting, or why there is none.
    Q_PROPERTY(QString qrStatus READ qrStatus NOTIFY phoneChanged)
    Q_PROPERTY(velmora::SavedLoginsModel* savedLogins READ savedLogins CONSTANT)
    // Where the playlist file chooser opens.
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)

public:
    explicit LoginScreen(QObject* parent = nullptr);
    ~LoginScreen() override;

    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    // The first wait before a new phone code is asked again after a failure;
    // it doubles on each failure, up to a minute.
    void setQrRetryDelay(std::chrono::milliseconds delay)
    {
        m_qrRetryFirst = m_qrRetryDelay = delay;
    }

    // Starts loading the servers and a phone sign-in; waits for neither.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void selectServer(int index);
    Q_INVOKABLE void togglePasswordHidden();
    // "Sign In": validates, then signs in with the selected server, or with
    // the typed address when "Other server…" is chosen, or with the playlist
    // at `address` when "Playlist (M3U)…" is.
    Q_INVOKABLE void signIn(const QString& username, const QString& password,
                            const QString& address = QString(), const QString& guide = QString());
    // Forgets the chosen typed-in server and the accounts saved for it.
    Q_INVOKABLE void removeSelectedServer();
    // Signs in with a saved login: its server is chosen and the form filled
    // (fill), so that a failure leaves it ready to correct. A login whose
    // password protected storage did not give asks for it instead.
    Q_INVOKABLE void signInSaved(int row);

    // What a signed-in account that has expired is told (the panel lets it
    // in, then plays nothing); "" for an account in force.
    static QString expiredText(const XtreamSession& account, const QDateTime& now);
    // What a playlist's entries left out are told.
    static QString skippedText(size_t skipped);
    // The preselected server: the one signed in with last (`lastId`, when
    // listed), else the first default one, else the first.
    static int preselect(const QList<DnsProfile>& profiles, const QString& lastId = {});
    static QString required(const QString& text)
    {
        return text.isEmpty() ? QStringLiteral("Required") : QString();
    }

    QVariantList servers() const;
    int selectedIndex() const { return m_selected; }
    bool loadingServers() const { return m_loadingServers; }
    bool busy() const { return m_busy; }
    bool passwordHidden() const { return m_passwordHidden; }
    bool otherSelected() const { return m_selected == otherIndex(); }
    bool playlistSelected() const { return m_selected == playlistIndex(); }
    bool accountless() const;
    bool localSelected() const;
    QString addressError() const { return m_addressError; }
    QString guideError() const { return m_guideError; }
    QString errorText() const { return m_errorText; }
    QString serverError() const { return m_serverError; }
    QString usernameError() const { return m_usernameError; }
    QString passwordError() const { return m_passwordError; }
    QString qrPayload() const { return m_qrPayload; }
    QString qrStatus() const { return m_qrStatus; }
    bool phoneSignIn() const { return m_phoneSignIn; }
    QString sessionCode() const { return m_sessionCode; }
    bool polling() const { return m_pollTimer.isActive(); }
    SavedLoginsModel* savedLogins() { return &m_savedLogins; }
    static QUrl homeFolder();

signals:
    // The servers listed, and whether they are still loading.
    void serversChanged();
    // The server chosen, and what kind it is.
    void selectionChanged();
    void busyChanged();
    void passwordHiddenChanged();
    void errorTextChanged();
    // The reasons under the fields, set together when the form is checked.
    void fieldErrorsChanged();
    // The phone panel: whether it is offered, its code and what it says.
    void phoneChanged();
    void signedIn(); // then the screen goes on to "/loading"
    // The form's fields take these; an empty password is to be typed.
    void fill(const QString& username, const QString& password);

private:
    QCoro::Task<> loadDnsProfiles();
    void signInSavedWhenReady();
    // The chosen playlist, new (its address typed) or kept.
    void signInPlaylist(const QString& address, const QString& guide);
    QCoro::Task<> initQrSignin();
    QCoro::Task<> pollOnce();
    QCoro::Task<> completePhoneSignin(PhoneSignin answer);
    void startPolling();
    // The entries "Other server…" and "Playlist (M3U)…" come after every server.
    int otherIndex() const { return int(m_profiles.size()); }
    int playlistIndex() const { return otherIndex() + 1; }
    // The backend's servers, then the typed-in ones.
    void showServers(const QList<DnsProfile>& listed);
    void showSavedLogins();
    // Waits for a sign-in: the next screen, or the reason under the form.
    QCoro::Task<> finishSignIn(QCoro::Task<> signingIn);

    QList<DnsProfile> m_listed; // the backend's, as loaded
    QList<DnsProfile> m_profiles;
    SavedLoginsModel m_savedLogins;
    int m_selected = -1;
    bool m_loadingServers = true;
    bool m_busy = false;
    bool m_passwordHidden = true;
    QString m_errorText;
    QString m_serverError;
    QString m_usernameError;
    QString m_passwordError;
    QString m_addressError;
    QString m_guideError;
    QString m_qrPayload;
    QString m_sessionCode;
    QTimer m_pollTimer;
    std::chrono::milliseconds m_pollInterval{3000};
    QString m_qrStatus = QStringLiteral("Waiting for mobile sign-in…");
    QTimer m_qrRetryTimer;
    std::chrono::milliseconds m_qrRetryFirst{2000};
    std::chrono::milliseconds m_qrRetryDelay{2000};
    bool m_polling = false; // a poll request is under way
    bool m_closed = false;
    bool m_phoneSignIn = true;
};

} // namespace velmora
