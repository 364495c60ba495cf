/*
 * Drives the cloud profile page, where two ways of signing in run side by side: a link code polled
 * until a phone completes it, and a form sent by hand. startLink fetches the code and starts the
 * timer; each tick runs pollLink, which records the sign-in or asks for a new code once the old
 * one expires. Whether someone is signed in is read from the store, not kept here. The requests
 * are coroutines that may outlast the screen, so they check a QPointer before touching its members
 * again.
 */
#include "profile_screen.h"

#include "core/net/errors.h"
#include "core/services/local_store.h"
#include "core/services/profile_service.h"
#include "shared/services/notices.h"

#include <QPointer>

namespace velmora {

namespace {

using namespace std::chrono_literals;

// Gives nullopt for a missing key and for a value that is not a string, so a null or a number in
// the answer counts as absent; an empty string still comes back as a value.
std::optional<QString> optionalText(const Json& answer, const char* key)
{
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

ProfileScreen::ProfileScreen(QObject* parent) : Screen(parent)
{
    m_poll.setInterval(kPollInterval);
    connect(&m_poll, &QTimer::timeout, this, [this] { pollLink(); });
    watchServices();
}

void ProfileScreen::watchServices()
{
    watch(connect(m_services.store, &LocalStore::accountsChanged, this,
                  &ProfileScreen::profileChanged));
    emit profileChanged();
}

void ProfileScreen::open()
{
    if (!signedIn())
        startLink();
}

bool ProfileScreen::signedIn() const
{
    return m_services.store->profileId().has_value();
}

QString ProfileScreen::profileName() const
{
    const auto name = m_services.store->profileName();
    return name && !name->isEmpty() ? *name : QStringLiteral("Profile");
}

void ProfileScreen::toggleMode()
{
    m_createMode = !m_createMode;
    m_errorText.clear();
    emit createModeChanged();
    emit errorTextChanged();
}

QString ProfileScreen::failureText(const std::exception& error)
{
    const auto* request = dynamic_cast<const RequestError*>(&error);
    // An error of another type casts to null and has no status. An empty optional equals neither
    // number, so it ends at the general text.
    const std::optional<int> status = request ? request->status() : std::nullopt;
    if (status == 409)
        return QStringLiteral("That username is taken");
    if (status == 401)
        return QStringLiteral("Invalid username or password");
    return QStringLiteral("Could not connect. Try again.");
}

// Takes the strings by value because the coroutine goes on after submit, which holds them by
// reference, has returned.
QCoro::Task<> ProfileScreen::send(QString username, QString password, QString displayName)
{
    if (m_busy)
        co_return;
    m_busy = true;
    m_errorText.clear();
    emit busyChanged();
    emit errorTextChanged();
    QPointer<ProfileScreen> self(this);
    const QString user = username.trimmed();
    QString failure;
    try {
        if (m_createMode) {
            // A blank display name falls back to the trimmed user name: "ann" with "  " signs up
            // as "ann".
            const QString shown = displayName.trimmed();
            QCoro::Task<> signingUp =
                m_services.profiles->signup(user, password, shown.isEmpty() ? user : shown);
            co_await std::move(signingUp);
        } else {
            QCoro::Task<> signingIn = m_services.profiles->login(user, password);
            co_await std::move(signingIn);
        }
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    m_busy = false;
    m_errorText = failure;
    // failureText never gives an empty text, so empty means success, and the phone link need not
    // be polled any more.
    if (failure.isEmpty())
        m_poll.stop();
    emit busyChanged();
    emit errorTextChanged();
}

QCoro::Task<> ProfileScreen::sync()
{
    if (m_syncing)
        co_return;
    m_syncing = true;
    emit syncingChanged();
    QPointer<ProfileScreen> self(this);
    // Copied out of the members so that the push still runs if the screen goes away during the
    // pull. It also runs after a failed pull, whose error is then the one shown.
    ProfileService* profiles = m_services.profiles;
    Notices* notices = m_services.notices;
    QCoro::Task<QString> pulling = profiles->pull();
    const QString pulled = co_await std::move(pulling);
    QCoro::Task<QString> pushing = profiles->push();
    const QString pushed = co_await std::move(pushing);
    if (!self)
        co_return;
    // "Synced" only when both ways worked.
    const QString failed = !pulled.isEmpty() ? pulled : pushed;
    notices->post(failed.isEmpty() ? QStringLiteral("Synced")
                                   : QStringLiteral("Could not sync: ") + failed,
                  4s);
    m_syncing = false;
    emit syncingChanged();
}

void ProfileScreen::signOut()
{
    m_services.profiles->logout();
    m_createMode = false;
    m_errorText.clear();
    emit createModeChanged();
    emit errorTextChanged();
    startLink();
}

QCoro::Task<> ProfileScreen::startLink()
{
    QPointer<ProfileScreen> self(this);
    Json answer;
    try {
        QCoro::Task<Json> asking = m_services.profiles->linkInit();
        answer = co_await std::move(asking);
    } catch (const std::exception&) {
        co_return; // the spinner stays; the form still works
    }
    // The form may have signed in while the code was being fetched; the code is then dropped and
    // no polling starts.
    if (!self || signedIn())
        co_return;
    m_qrPayload = optionalText(answer, "qrPayload").value_or(QString());
    m_linkCode = optionalText(answer, "code").value_or(QString());
    // One poll at a time, whatever came before.
    m_poll.start();
    emit qrPayloadChanged();
}

QCoro::Task<> ProfileScreen::pollLink()
{
    // With a tick every 3 seconds, a request that takes 7 meets two more ticks, which return here.
    if (m_linkCode.isEmpty() || m_polling)
        co_return;
    m_polling = true;
    QPointer<ProfileScreen> self(this);
    Json answer;
    try {
        QCoro::Task<Json> asking = m_services.profiles->linkPoll(m_linkCode);
        answer = co_await std::move(asking);
    } catch (const std::exception&) {
        if (self)
            m_polling = false;
        co_return; // asked again at the next tick
    }
    if (!self)
        co_return;
    m_polling = false;
    const QString status = optionalText(answer, "status").value_or(QString());
    if (status == u"completed") {
        // Stopped and cleared before the wait below, so no tick asks about a finished code while
        // the sign-in is being recorded.
        m_poll.stop();
        m_linkCode.clear();
        QCoro::Task<> recording =
            m_services.profiles->onSignedIn(optionalText(answer, "profileId").value_or(QString()),
                                            optionalText(answer, "displayName"));
        co_await std::move(recording);
        if (self)
            emit profileChanged();
    } else if (status == u"expired") {
        m_poll.stop();
        m_linkCode.clear();
        // A new code starts the timer again; if fetching it fails, polling stays stopped.
        co_await startLink();
    }
}

void ProfileScreen::back()
{
    m_services.navigator.back(QStringLiteral("/settings"));
}

} // namespace velmora
