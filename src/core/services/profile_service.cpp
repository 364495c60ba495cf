/*
 * Signs a cloud profile in and out and moves the library between LocalStore and the backend. A
 * sign-in stores the profile id, pulls and merges the cloud library, pushes the result and then
 * listens for local changes. While signed in, those changes restart a single-shot timer whose
 * timeout pushes again. m_pulledProfile ties the two directions together: push() pulls first
 * unless the current profile's library was already pulled.
 */
#include "profile_service.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"
#include "local_store.h"

#include <QRegularExpression>

namespace velmora {

ProfileService* ProfileService::instance()
{
    static ProfileService* service =
        new ProfileService(ApiClient::instance(), LocalStore::instance());
    return service;
}

ProfileService::ProfileService(ApiClient* api, LocalStore* store, QObject* parent)
    : QObject(parent), m_api(api), m_store(store)
{
    m_uploadTimer.setSingleShot(true);
    connect(&m_uploadTimer, &QTimer::timeout, this, [this] { push(); });
}

bool ProfileService::signedIn() const
{
    return m_store->profileId().has_value();
}

Headers ProfileService::profileHeader() const
{
    return {{"x-profile-id", m_store->profileId().value_or(QString()).toUtf8()}};
}

QCoro::Task<> ProfileService::bootstrap()
{
    if (!signedIn())
        co_return;
    // The result is not looked at: after a failed pull the listening still starts, because push()
    // repeats the pull before it uploads.
    co_await pull();
    wireAutoPush();
}

void ProfileService::wireAutoPush()
{
    // logout() leaves the connections in place, so without this guard a second sign-in would
    // connect them twice.
    if (m_autoPush)
        return;
    m_autoPush = true;
    // A burst of changes gives one upload, after the last of them.
    // The cloud library holds the favourites, collections and progress.
    const auto upload = [this] {
        // Changes still arrive here after a sign-out and must not start the timer.
        if (!signedIn())
            return;
        // Starting a running timer restarts it: with the default 3,000 ms, changes at 0 s and 2 s
        // give one upload at 5 s.
        m_uploadTimer.start(m_uploadDelay);
    };
    connect(m_store, &LocalStore::libraryChanged, this, upload);
    connect(m_store, &LocalStore::progressChanged, this, upload);
}

QCoro::Task<> ProfileService::signInWith(ApiClient::Request request)
{
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    const Json answer = co_await std::move(sending);
    // Checked before the store is touched, so an unusable answer throws and leaves the current
    // profile as it was.
    if (!answer.is_object() || !answer.contains("profileId") || !answer.at("profileId").is_string())
        throw FormatError(QStringLiteral("The profile answer has no profile id."));
    std::optional<QString> name;
    if (answer.contains("displayName") && answer.at("displayName").is_string())
        name = textOf(answer, "displayName");
    co_await onSignedIn(textOf(answer, "profileId"), name);
}

QCoro::Task<> ProfileService::signup(QString username, QString password, QString displayName)
{
    ApiClient::Request request;
    request.method = "POST";
    request.path = QStringLiteral("/profile/signup");
    request.body = Json{{"username", username.toStdString()},
                        {"password", password.toStdString()},
                        {"displayName", displayName.toStdString()}};
    co_await signInWith(std::move(request));
}

QCoro::Task<> ProfileService::login(QString username, QString password)
{
    ApiClient::Request request;
    request.method = "POST";
    request.path = QStringLiteral("/profile/login");
    request.body = Json{{"username", username.toStdString()}, {"password", password.toStdString()}};
    co_await signInWith(std::move(request));
}

QCoro::Task<> ProfileService::onSignedIn(QString profileId, std::optional<QString> displayName)
{
    // Must come before the pull, which takes the profile id for its header from the store. Without
    // a display name the id stands in for it.
    m_store->setProfile(profileId, displayName.value_or(profileId));
    co_await pull();
    // Pull and push report failure as text, which is dropped here, so a backend that cannot be
    // reached does not undo the sign-in.
    co_await push();
    wireAutoPush();
}

void ProfileService::logout()
{
    // Stops an upload still waiting for its quiet time. Forgetting the pulled profile makes the
    // next sign-in merge afresh before uploading, even for the same id.
    m_uploadTimer.stop();
    m_pulledProfile.reset();
    m_store->setProfile(std::nullopt, std::nullopt);
}

QCoro::Task<Json> ProfileService::linkInit()
{
    ApiClient::Request request;
    request.method = "POST";
    request.path = QStringLiteral("/profile/link/init");
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<Json> ProfileService::linkPoll(QString code)
{
    // The code becomes part of the request path, so it is checked before a request is built.
    if (!ApiClient::isPlainCode(code))
        throw FormatError(QStringLiteral("The link code is malformed."));
    ApiClient::Request request;
    request.path = QStringLiteral("/profile/link/poll/") + code;
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    co_return co_await std::move(sending);
}

namespace {
const QString kNotSignedIn = QStringLiteral("No profile is signed in.");
const QString kProfileChanged = QStringLiteral("The profile changed meanwhile.");

QString reasonOf(const std::exception& failure)
{
    const auto* known = dynamic_cast<const AppError*>(&failure);
    return known ? known->message() : QStringLiteral("The backend could not be asked.");
}
} // namespace

QCoro::Task<QString> ProfileService::pull()
{
    if (!signedIn())
        co_return kNotSignedIn;
    // A copy from before the wait, since the store's profile can change while this coroutine is
    // suspended.
    const std::optional<QString> profile = m_store->profileId();
    ApiClient::Request request;
    request.path = QStringLiteral("/profile/library");
    request.headers = profileHeader();
    Json library;
    QString failed;
    try {
        QCoro::Task<Json> sending = m_api->send(std::move(request));
        library = co_await std::move(sending);
    } catch (const std::exception& failure) {
        failed = reasonOf(failure);
    } catch (...) {
        failed = QStringLiteral("The backend could not be asked.");
    }
    if (!failed.isEmpty())
        co_return failed;
    // A sign-out or another profile while the answer was on its way: the
    // library belongs to a profile that is no longer this store's.
    if (m_store->profileId() != profile)
        co_return kProfileChanged;
    // A null answer merges nothing but still counts as pulled below, so a profile with no cloud
    // library yet can get its first upload.
    if (library.is_object())
        m_store->mergeLibrary(library);
    else if (!library.is_null()) // unreadable: nothing is uploaded over it
        co_return QStringLiteral("The backend's answer could not be read.");
    // Set only after the merge; an earlier return leaves push() closed for a profile not pulled
    // before.
    m_pulledProfile = profile;
    co_return QString();
}

QCoro::Task<QString> ProfileService::push()
{
    if (!signedIn())
        co_return kNotSignedIn;
    if (m_pulledProfile != m_store->profileId()) {
        QCoro::Task<QString> pulling = pull(); // not yet merged in this run: first that
        const QString pulled = co_await std::move(pulling);
        if (!pulled.isEmpty())
            co_return pulled;
        // Awaiting the pull gave other code a chance to run, so the profile is compared once more
        // before its header and library are read.
        if (!signedIn() || m_pulledProfile != m_store->profileId())
            co_return kProfileChanged;
    }
    ApiClient::Request request;
    request.method = "PUT";
    request.path = QStringLiteral("/profile/library");
    request.headers = profileHeader();
    // Exported after any pull above, so the upload, which replaces the cloud copy, includes what
    // was merged.
    request.body = m_store->exportLibrary();
    QString failed;
    try {
        QCoro::Task<Json> sending = m_api->send(std::move(request));
        co_await std::move(sending);
    } catch (const std::exception& failure) {
        failed = reasonOf(failure);
    } catch (...) {
        failed = QStringLiteral("The backend could not be asked.");
    }
    co_return failed;
}

} // namespace velmora
