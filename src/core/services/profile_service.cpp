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
    co_await pull();
    wireAutoPush();
}

void ProfileService::wireAutoPush()
{
    if (m_autoPush)
        return;
    m_autoPush = true;
    // A burst of changes gives one upload, after the last of them.
    connect(m_store, &LocalStore::changesChanged, this, [this] {
        if (!signedIn())
            return;
        m_uploadTimer.start(m_uploadDelay);
    });
}

QCoro::Task<> ProfileService::signInWith(ApiClient::Request request)
{
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    const Json answer = co_await std::move(sending);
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
    m_store->setProfile(profileId, displayName.value_or(profileId));
    co_await pull();
    co_await push();
    wireAutoPush();
}

void ProfileService::logout()
{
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
    if (!ApiClient::isPlainCode(code))
        throw FormatError(QStringLiteral("The link code is malformed."));
    ApiClient::Request request;
    request.path = QStringLiteral("/profile/link/poll/") + code;
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<> ProfileService::pull()
{
    if (!signedIn())
        co_return;
    const std::optional<QString> profile = m_store->profileId();
    ApiClient::Request request;
    request.path = QStringLiteral("/profile/library");
    request.headers = profileHeader();
    Json library;
    try {
        QCoro::Task<Json> sending = m_api->send(std::move(request));
        library = co_await std::move(sending);
    } catch (...) {
        co_return;
    }
    // A sign-out or another profile while the answer was on its way: the
    // library belongs to a profile that is no longer this store's.
    if (m_store->profileId() != profile)
        co_return;
    if (library.is_object())
        m_store->mergeLibrary(library);
    else if (!library.is_null())
        co_return; // unreadable: nothing is uploaded over it
    m_pulledProfile = profile;
}

QCoro::Task<> ProfileService::push()
{
    if (!signedIn())
        co_return;
    if (m_pulledProfile != m_store->profileId()) {
        QCoro::Task<> pulling = pull(); // not yet merged in this run: first that
        co_await std::move(pulling);
        if (!signedIn() || m_pulledProfile != m_store->profileId())
            co_return;
    }
    ApiClient::Request request;
    request.method = "PUT";
    request.path = QStringLiteral("/profile/library");
    request.headers = profileHeader();
    request.body = m_store->exportLibrary();
    try {
        QCoro::Task<Json> sending = m_api->send(std::move(request));
        co_await std::move(sending);
    } catch (...) {
    }
}

} // namespace velmora
