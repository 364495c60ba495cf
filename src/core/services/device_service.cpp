/*
 * Runs phone sign-in against the backend in two steps: initActivation registers this run's device
 * id and returns a session code, and pollActivation asks with that code what the phone has sent.
 * Both await ApiClient and hand the JSON to a static reader, strict for the session and lenient
 * for the poll. Repeating the poll until its status settles is left to the caller.
 */
#include "device_service.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"
#include "core/version.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace velmora {

DeviceService* DeviceService::instance()
{
    static DeviceService* service = new DeviceService(ApiClient::instance());
    return service;
}

DeviceService::DeviceService(ApiClient* api) : m_api(api) {}

QString DeviceService::deviceId()
{
    // Drawn once and then reused, so later activations in the same run present the same device.
    // bounded(16) gives 0 to 15, one index for each digit.
    if (!m_deviceId) {
        QString id;
        for (int i = 0; i < 8; ++i)
            id += QStringLiteral("0123456789ABCDEF")[QRandomGenerator::global()->bounded(16)];
        m_deviceId = id;
    }
    return *m_deviceId;
}

ActivationInfo ActivationInfo::fromAnswer(const Json& answer)
{
    // macAddress and deviceKey must be present as text although neither is kept; an answer without
    // them counts as incomplete.
    for (const char* key : {"macAddress", "deviceKey", "sessionCode", "qrPayload"}) {
        if (!answer.is_object() || !answer.contains(key) || !answer.at(key).is_string())
            throw FormatError(QStringLiteral("The sign-in session answer is incomplete."));
    }
    if (has(answer, "qrDataUrl") && !answer.at("qrDataUrl").is_string())
        throw FormatError(QStringLiteral("The sign-in session answer is malformed."));
    return ActivationInfo{textOf(answer, "sessionCode"), textOf(answer, "qrPayload")};
}

PhoneSignin PhoneSignin::fromAnswer(const Json& answer)
{
    // Names and passwords are read in their text form (some are numbers);
    // the server's id and addresses only when they are texts.
    const auto text = [&](const char* key) -> std::optional<QString> {
        if (answer.is_object() && answer.contains(key) && answer.at(key).is_string())
            return textOf(answer, key);
        return std::nullopt;
    };
    PhoneSignin signin;
    signin.status = textOf(answer, "status");
    signin.username = textOf(answer, "username");
    signin.password = textOf(answer, "password");
    signin.dnsProfileId = text("dnsProfileId");
    signin.serverUrl = text("serverUrl");
    // A guide address is read only beside a server address; when the phone chose a listed server
    // by id alone, an epgUrl in the answer is ignored.
    if (signin.serverUrl)
        signin.epgUrl = text("epgUrl");
    return signin;
}

QCoro::Task<ActivationInfo> DeviceService::initActivation()
{
    ApiClient::Request request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/activation/init");
    request.body = Json{{"macAddress", deviceId().toStdString()},
                        {"deviceType", "windows"},
                        {"appVersion", kAppVersion}};
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    const Json answer = co_await std::move(sending);
    co_return ActivationInfo::fromAnswer(answer);
}

QCoro::Task<PhoneSignin> DeviceService::pollActivation(QString sessionCode)
{
    // The code is joined to the request path as it stands, so it is checked before the path is
    // built. The exception reaches the caller when it awaits the task.
    if (!ApiClient::isPlainCode(sessionCode))
        throw FormatError(QStringLiteral("The sign-in code is malformed."));
    ApiClient::Request request;
    request.path = QStringLiteral("/auth/activation/poll/") + sessionCode;
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    const Json answer = co_await std::move(sending);
    // fromAnswer would read a non-object as empty fields, and an empty status means still waiting;
    // throwing here keeps a broken answer from looking like an unfinished sign-in.
    if (!answer.is_object())
        throw FormatError(QStringLiteral("The sign-in poll answer is not an object."));
    co_return PhoneSignin::fromAnswer(answer);
}

} // namespace velmora
