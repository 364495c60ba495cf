/*
 * Signs the user in by two routes that share one error text and both leave for "/loading". The
 * form, a saved login and the automatic sign-in meet in finishSignIn and are kept from overlapping
 * by m_busy. The phone route asks for a code, polls until it is completed or expired, and logs in
 * by itself. The selected server is an index into m_profiles, or one of the two entries after it,
 * so list and index have to change together. Coroutines test their guarded pointer before reading
 * m_closed, since the screen may be gone when they resume.
 */
#include "login_screen.h"

#include "core/json/text_form.h"
#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/demo_status.h"
#include "core/services/device_service.h"
#include "core/services/local_store.h"
#include "core/services/playlist_catalogue.h"
#include "core/services/playlist_service.h"
#include "core/services/server_address.h"
#include "shared/services/notices.h"

#include <QDir>
#include <QLocale>
#include <QPointer>

namespace velmora {

LoginScreen::LoginScreen(QObject* parent) : Screen(parent)
{
    // Single shot, because each failed request for a code sets its own, longer wait.
    m_qrRetryTimer.setSingleShot(true);
    connect(&m_qrRetryTimer, &QTimer::timeout, this, [this] { initQrSignin(); });
    // Ticks are skipped while an answer is still awaited, so a slow backend never has two polls of
    // this screen open at once, and while there is no code to ask about.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_sessionCode.isEmpty() && !m_polling)
            pollOnce();
    });
}

LoginScreen::~LoginScreen()
{
    close();
}

void LoginScreen::open()
{
    // The first screen of every run: where a store that could not be read is told.
    if (const std::optional<QString> problem = m_services.store->takeStartupProblem())
        m_services.notices->post(*problem, std::chrono::seconds(8));
    // Returns at its first real wait, so the rest of the page opens without the server list.
    loadDnsProfiles();
    // Phone sign-in goes through the backend; without an address for one, no code is asked for and
    // no polling starts.
    m_phoneSignIn = !m_services.backend->baseUrl().isEmpty();
    emit phoneChanged();
    if (m_phoneSignIn)
        initQrSignin();
}

// May run twice, as the destructor calls it too. Stopping the timers is not enough: a request
// already sent still resumes its coroutine, which then finds m_closed set and leaves the page
// alone.
void LoginScreen::close()
{
    m_qrRetryTimer.stop();
    m_closed = true;
    m_pollTimer.stop();
}

// The last used server wins over the default one, and the default over the first; -1 means an
// empty list. An empty `lastId` skips the first loop, so it cannot match a profile that has no id.
int LoginScreen::preselect(const QList<DnsProfile>& profiles, const QString& lastId)
{
    for (qsizetype i = 0; i < profiles.size() && !lastId.isEmpty(); ++i)
        if (profiles[i].id == lastId)
            return int(i);
    for (qsizetype i = 0; i < profiles.size(); ++i)
        if (profiles[i].isDefault)
            return int(i);
    return profiles.isEmpty() ? -1 : 0;
}

QVariantList LoginScreen::servers() const
{
    QVariantList list;
    for (const DnsProfile& profile : m_profiles)
        list.append(QVariantMap{{QStringLiteral("id"), profile.id},
                                {QStringLiteral("title"), profile.title}});
    // The last two entries carry no id and are known by their place alone: with three profiles
    // they are rows 3 and 4. Adding or moving an entry here shifts what an index means in
    // selectServer and in the tests on m_selected.
    list.append(QVariantMap{{QStringLiteral("id"), QString()},
                            {QStringLiteral("title"), QStringLiteral("Other server…")}});
    list.append(QVariantMap{{QStringLiteral("id"), QString()},
                            {QStringLiteral("title"), QStringLiteral("Playlist (M3U)…")}});
    return list;
}

QUrl LoginScreen::homeFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

// True when signing in needs no user name or password: for the playlist entry and for a profile
// that is itself a playlist. The range test comes before m_profiles is read, since -1 and the two
// fixed entries have no profile behind them.
bool LoginScreen::accountless() const
{
    return playlistSelected() ||
           (m_selected >= 0 && m_selected < otherIndex() && m_profiles[m_selected].playlist);
}

bool LoginScreen::localSelected() const
{
    // The id's prefix marks a server kept in the local store; removeSelectedServer refuses all
    // others.
    return m_selected >= 0 && m_selected < otherIndex() &&
           m_profiles[m_selected].id.startsWith(u"local-");
}

void LoginScreen::selectServer(int index)
{
    // -1 is allowed and means no selection. Choosing the same entry again changes nothing, so the
    // field errors on show stay.
    if (index < -1 || index > playlistIndex() || index == m_selected)
        return;
    m_selected = index;
    if (m_selected >= 0)
        m_serverError.clear(); // "Select a server" is answered
    m_addressError.clear();
    m_guideError.clear();
    emit selectionChanged();
    emit fieldErrorsChanged();
}

void LoginScreen::removeSelectedServer()
{
    if (!localSelected() || m_busy)
        return;
    m_services.store->removeLocalServer(m_profiles[m_selected].id);
    // Builds the list again from the backend's last answer, without a new request. The removed
    // server drops out because the stored ones are read afresh, and the selection is chosen anew,
    // as its old index no longer fits.
    showServers(m_listed);
}

// Rebuilds the list, the selection and the saved logins in one go and sends the signals last, so
// that a listener never sees a new list with an old index. `listed` must hold the backend's
// servers alone: the typed-in ones are appended here, and passing m_profiles back would double
// them.
void LoginScreen::showServers(const QList<DnsProfile>& listed)
{
    m_listed = listed;
    m_profiles = listed;
    for (const store::LocalServer& typed : m_services.store->localServers())
        m_profiles.append(
            DnsProfile{typed.id, typed.title, typed.hostUrl, false, typed.epgUrl, typed.playlist});
    // With no server listed, the address is the way in.
    // The saved logins come newest first: the first one's server was used last.
    const Json& saved = m_services.store->savedAccounts();
    const QString lastId =
        saved.is_array() && !saved.empty() ? textOf(saved[0], "dnsProfileId") : QString();
    // An empty list would give -1 from preselect; the "Other server…" entry is chosen instead.
    m_selected = m_profiles.isEmpty() ? otherIndex() : preselect(m_profiles, lastId);
    m_serverError.clear();
    m_addressError.clear();
    m_guideError.clear();
    showSavedLogins();
    emit serversChanged();
    emit selectionChanged();
    emit fieldErrorsChanged();
}

// Makes one row for each saved account, in the store's order, so row 0 is the latest login. An
// account whose server is unknown keeps its row with an empty title; choosing it ends in the
// message signInSaved shows for a missing server.
void LoginScreen::showSavedLogins()
{
    QList<SavedLoginsModel::Login> logins;
    for (const Json& account : m_services.store->savedAccounts()) {
        SavedLoginsModel::Login login{
            textOf(account, "dnsProfileId"), textOf(account, "username"), {}, std::nullopt};
        if (const auto server = AuthService::serverById(login.dnsProfileId)) {
            login.serverTitle = server->title;
            if (server->playlist) {
                login.username = QStringLiteral("Playlist");
                login.playlist = true;
            }
        }
        // A missing password stays unset, which is not the same as an empty one: signInSaved asks
        // for the first to be typed and sends the second as it is.
        if (has(account, "password"))
            login.password = textOf(account, "password");
        logins.append(std::move(login));
    }
    m_savedLogins.setLogins(std::move(logins));
}

void LoginScreen::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

// Server list -----------------------------------------------------------------

QCoro::Task<> LoginScreen::loadDnsProfiles()
{
    QPointer<LoginScreen> self(this);
    std::optional<QList<DnsProfile>> profiles;
    try {
        QCoro::Task<QList<DnsProfile>> loading = m_services.servers->getActiveProfiles();
        profiles = co_await std::move(loading);
    } catch (const std::exception&) {
        // An empty drop-down says enough; "Sign In" then asks for a server.
    }
    if (!self || m_closed)
        co_return;
    // The list has to be shown before the automatic sign-in is considered: showServers fills the
    // saved logins and the profiles that signInSaved looks through.
    m_loadingServers = false;
    // Without a backend (or when it fails) the typed-in servers stand alone.
    showServers(profiles.value_or(QList<DnsProfile>()));
    // Once a run, at its first sign-in page: the last login signs in by itself,
    // once the demo's media are made on a first demo start (their streams
    // would not play before).
    if (m_services.auth->takeAutomaticSignIn() && m_services.store->prefs()->autoSignIn() &&
        m_savedLogins.rowCount() > 0)
        signInSavedWhenReady();
}

// Signs in with row 0, at once when there is no demo or it is not being prepared, otherwise when
// its preparation ends.
void LoginScreen::signInSavedWhenReady()
{
    DemoStatus* demo = m_services.demo;
    if (!demo || !demo->preparing()) {
        signInSaved(0);
        return;
    }
    // The handler must cut its own connection, but the handle exists only once connect has
    // returned. Both therefore share a pointer, captured first and filled afterwards.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = connect(demo, &DemoStatus::statusChanged, this, [this, demo, waiting] {
        // The status can change several times during the preparation; only the change that ends it
        // counts.
        if (demo->preparing())
            return;
        // Without this, a later status change would start the sign-in again.
        disconnect(*waiting);
        // A demo that could not be made says so on this page: nothing to sign in to.
        if (demo->text().isEmpty() && !m_closed && m_savedLogins.rowCount() > 0)
            signInSaved(0);
    });
}

// Manual sign-in --------------------------------------------------------------

void LoginScreen::signIn(const QString& username, const QString& password, const QString& address,
                         const QString& guide)
{
    // Covers a second press while a login runs; the flag is set further down, once the input has
    // passed.
    if (m_busy)
        return;
    if (accountless()) {
        signInPlaylist(address, guide);
        return;
    }
    // All fields are checked before the method gives up, so every problem shows at once and not
    // one per press. The address and guide are read only for "Other server…"; what is left in
    // those fields does not hold up a login to a listed server.
    m_serverError = m_selected < 0 ? QStringLiteral("Select a server") : QString();
    m_usernameError = required(username);
    m_passwordError = required(password);
    const bool typed = otherSelected();
    const ServerAddress server = typed ? ServerAddress::server(address) : ServerAddress();
    const ServerAddress guideAddress = typed ? ServerAddress::guide(guide) : ServerAddress();
    m_addressError = server.problem;
    m_guideError = guideAddress.problem;
    emit fieldErrorsChanged();
    if (!m_serverError.isEmpty() || !m_usernameError.isEmpty() || !m_passwordError.isEmpty() ||
        !m_addressError.isEmpty() || !m_guideError.isEmpty())
        return;
    // Set before the login is called, as a QCoro task starts running in the call itself and not at
    // the co_await.
    m_busy = true;
    m_errorText.clear();
    emit busyChanged();
    emit errorTextChanged();
    if (typed) {
        std::optional<QString> epgUrl;
        // A blank guide address is passed on as none, not as an empty address.
        if (!guideAddress.url.isEmpty())
            epgUrl = guideAddress.url;
        // Spaces around the user name are dropped, but the password goes as typed, since a space
        // may belong to it.
        finishSignIn(m_services.auth->loginAt(server.url, epgUrl, username.trimmed(), password));
    } else {
        finishSignIn(
            m_services.auth->login(m_profiles[m_selected].id, username.trimmed(), password));
    }
}

// Serves the "Playlist (M3U)…" entry and saved playlist profiles alike. Only the first reads
// `address` and `guide`; for a profile both are ignored, which is why signInSaved may pass empty
// strings. m_selected must already point at the wanted entry.
void LoginScreen::signInPlaylist(const QString& address, const QString& guide)
{
    // Errors left from an attempt with an account would otherwise stay beside fields that play no
    // part here.
    m_serverError.clear();
    m_usernameError.clear();
    m_passwordError.clear();
    const bool typed = playlistSelected();
    const QString playlist = typed ? PlaylistService::normalised(address) : QString();
    const ServerAddress guideAddress = typed ? ServerAddress::guide(guide) : ServerAddress();
    // Three outcomes: no error for a profile or a usable address, the usual message for a required
    // field when it is blank, and the hint for text that normalised() turns into nothing.
    m_addressError = !typed || !playlist.isEmpty() ? QString()
                     : address.trimmed().isEmpty()
                         ? required(QString())
                         : QStringLiteral("Enter a web address (http:// or https://) or the full "
                                          "path of a file");
    m_guideError = guideAddress.problem;
    emit fieldErrorsChanged();
    if (!m_addressError.isEmpty() || !m_guideError.isEmpty())
        return;
    m_busy = true;
    m_errorText.clear();
    emit busyChanged();
    emit errorTextChanged();
    if (!typed) {
        finishSignIn(m_services.auth->login(m_profiles[m_selected].id, QString(), QString()));
        return;
    }
    std::optional<QString> epgUrl;
    if (!guideAddress.url.isEmpty())
        epgUrl = guideAddress.url;
    finishSignIn(m_services.auth->loginPlaylist(playlist, epgUrl));
}

void LoginScreen::signInSaved(int row)
{
    if (m_busy || row < 0 || row >= m_savedLogins.rowCount())
        return;
    // A copy, so that it stays whole even if the saved logins are rebuilt while the signals below
    // are handled.
    const SavedLoginsModel::Login login = m_savedLogins.logins()[row];
    m_usernameError.clear();
    m_passwordError.clear();
    m_addressError.clear();
    m_guideError.clear();
    // Saved logins name their server by id, and its index may differ from one list to the next, so
    // it is looked up each time.
    const auto listed =
        std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                     [&](const DnsProfile& p) { return p.id == login.dnsProfileId; });
    if (listed == m_profiles.cend()) {
        // The backend's list did not come, or no longer holds that server.
        m_errorText = QStringLiteral("The server of this login is not available right now.");
        emit fieldErrorsChanged();
        emit errorTextChanged();
        return;
    }
    // Has to come before signInPlaylist, which takes the profile from m_selected.
    m_selected = int(listed - m_profiles.cbegin());
    m_serverError.clear();
    if (listed->playlist) {
        emit selectionChanged();
        signInPlaylist(QString(), QString());
        return;
    }
    // The form gets the login before anything can fail, so the user has only the password to type
    // when it is missing.
    emit fill(login.username, login.password.value_or(QString()));
    if (!login.password) {
        m_errorText = QStringLiteral("The password of this login could not be read from this "
                                     "system's protected storage. Type it to sign in.");
        emit selectionChanged();
        emit fieldErrorsChanged();
        emit errorTextChanged();
        return;
    }
    // The flag goes up only here: the returns above leave the page free for another try.
    m_busy = true;
    m_errorText.clear();
    emit selectionChanged();
    emit fieldErrorsChanged();
    emit busyChanged();
    emit errorTextChanged();
    finishSignIn(m_services.auth->login(login.dnsProfileId, login.username, *login.password));
}

// Takes over a login that is already running; holding the task by value keeps it in this coroutine
// until it ends. The caller must have set m_busy, which is cleared here on failure.
QCoro::Task<> LoginScreen::finishSignIn(QCoro::Task<> signingIn)
{
    QPointer<LoginScreen> self(this);
    QString failure;
    try {
        // An exception thrown inside the login comes out here, and its text becomes the message on
        // the page.
        co_await std::move(signingIn);
        if (self && !m_closed) {
            // Otherwise a phone sign-in completed in the meantime could start a second login while
            // the screen is being left.
            m_pollTimer.stop();
            // Panels let an expired account in and then play nothing: say so.
            const QString expired = expiredText(*m_services.session, QDateTime::currentDateTime());
            if (!expired.isEmpty())
                m_services.notices->post(expired, std::chrono::seconds(10));
            if (const auto& playlist = m_services.session->playlist;
                playlist && playlist->skipped())
                m_services.notices->post(skippedText(playlist->skipped()), std::chrono::seconds(8));
            emit signedIn(); // busy stays set: the screen is left
            m_services.navigator.go(QStringLiteral("/loading"));
        }
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || m_closed)
        co_return;
    // Polling was stopped only on success, so after a failed login the phone route is still open
    // and just the form needs freeing.
    m_errorText = failure;
    m_busy = false;
    emit errorTextChanged();
    emit busyChanged();
}

QString LoginScreen::skippedText(size_t skipped)
{
    return skipped == 1 ? QStringLiteral("1 entry of the playlist has no address and was left out.")
                        : QStringLiteral("%1 entries of the playlist have no address and were left "
                                         "out.")
                              .arg(skipped);
}

QString LoginScreen::expiredText(const XtreamSession& account, const QDateTime& now)
{
    // Either sign is enough: an end time that is reached (the very moment counts) or a status
    // reading "expired" in any case, with or without spaces around it. An account with neither
    // gives an empty text, and no notice is posted.
    const bool past = account.expiresAt && *account.expiresAt <= now;
    if (!past && account.status.trimmed().compare(u"expired", Qt::CaseInsensitive) != 0)
        return {};
    if (!account.expiresAt)
        return QStringLiteral("This account has expired. Contact your provider to renew it.");
    // English month names whatever the system's language, to match the sentence around them.
    return QStringLiteral("This account expired on %1. Contact your provider to renew it.")
        .arg(QLocale(QLocale::English).toString(account.expiresAt->date(), u"d MMMM yyyy"));
}

// Phone sign-in ---------------------------------------------------------------

QCoro::Task<> LoginScreen::initQrSignin()
{
    QPointer<LoginScreen> self(this);
    std::optional<ActivationInfo> info;
    try {
        QCoro::Task<ActivationInfo> starting = m_services.device->initActivation();
        info = co_await std::move(starting);
    } catch (const std::exception&) {
        // No code: the old one is gone (expired or used), so none is shown.
    }
    if (!self || m_closed)
        co_return;
    if (!info) {
        // The form works as usual; a new code is asked for again, less and
        // less often.
        m_pollTimer.stop();
        // The old code must go together with its picture: an empty m_sessionCode also keeps the
        // poll timer's handler from asking about it.
        m_qrPayload.clear();
        m_sessionCode.clear();
        m_qrStatus = QStringLiteral("Phone sign-in is unavailable right now. Trying again…");
        emit phoneChanged();
        // The wait is used first and doubled afterwards, up to a minute: starting from 5 seconds
        // it would run 5, 10, 20, 40, 60, 60.
        m_qrRetryTimer.start(m_qrRetryDelay);
        m_qrRetryDelay =
            std::min<std::chrono::milliseconds>(m_qrRetryDelay * 2, std::chrono::minutes(1));
        co_return;
    }
    // One success ends the backing off, so the next failure starts again with the short wait.
    m_qrRetryDelay = m_qrRetryFirst;
    m_qrPayload = info->qrPayload;
    m_sessionCode = info->sessionCode;
    m_qrStatus = QStringLiteral("Waiting for mobile sign-in…");
    emit phoneChanged();
    startPolling();
}

void LoginScreen::startPolling()
{
    m_pollTimer.stop();
    m_pollTimer.start(m_pollInterval); // one periodic timer, never two
}

QCoro::Task<> LoginScreen::pollOnce()
{
    QPointer<LoginScreen> self(this);
    // Set before the wait, so that the next tick already sees it.
    m_polling = true;
    PhoneSignin answer;
    try {
        QCoro::Task<PhoneSignin> asking = m_services.device->pollActivation(m_sessionCode);
        answer = co_await std::move(asking);
    } catch (const std::exception&) {
        // The next tick asks again.
    }
    if (!self || m_closed)
        co_return;
    // Cleared before the answer is acted on: an expired code or a failed login leads to a new
    // code, and its ticks would be skipped with this still set.
    m_polling = false;
    // Both final answers stop the timer first, so the same code is not asked about again while the
    // login or the request for a new code runs. With another status the timer goes on.
    if (answer.status == u"completed") {
        m_pollTimer.stop();
        completePhoneSignin(std::move(answer));
    } else if (answer.status == u"expired") {
        m_pollTimer.stop();
        initQrSignin();
    }
}

// The answer names a server of the list, or carries an address typed on the
// phone; that one is checked here as if typed on the television.
QCoro::Task<> LoginScreen::completePhoneSignin(PhoneSignin answer)
{
    QPointer<LoginScreen> self(this);
    const QString username = answer.username;
    const QString password = answer.password;
    std::optional<QString> dnsProfileId = answer.dnsProfileId;
    // An address in the answer decides the route: with one the login goes to that server, without
    // one to the profile named by its id.
    const bool typed = answer.serverUrl.has_value();
    const ServerAddress server = typed ? ServerAddress::server(*answer.serverUrl) : ServerAddress();
    const ServerAddress guide =
        answer.epgUrl ? ServerAddress::guide(*answer.epgUrl) : ServerAddress();
    // A bad address skips the login but shares its failure ending below, so the user sees the
    // reason and gets a new code either way.
    QString failure = !server.ok() ? server.problem : guide.problem;
    if (failure.isEmpty()) {
        try {
            if (typed) {
                std::optional<QString> epgUrl;
                if (!guide.url.isEmpty())
                    epgUrl = guide.url;
                QCoro::Task<> login =
                    m_services.auth->loginAt(server.url, epgUrl, username, password);
                co_await std::move(login);
            } else {
                // The server id is resolved against the list, loaded once per run.
                QCoro::Task<QList<DnsProfile>> loading = m_services.servers->getActiveProfiles();
                co_await std::move(loading);
                QCoro::Task<> login =
                    m_services.auth->login(std::move(dnsProfileId), username, password);
                co_await std::move(login);
            }
            if (self && !m_closed) {
                emit signedIn();
                m_services.navigator.go(QStringLiteral("/loading"));
            }
            co_return;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (!self || m_closed)
        co_return;
    m_errorText = QStringLiteral("Phone sign-in failed: ") + failure;
    emit errorTextChanged();
    // The completed code is used up and its polling has stopped, so phone sign-in needs a new one
    // to go on. The error stays on the page, as initQrSignin does not touch it.
    initQrSignin();
}

} // namespace velmora
