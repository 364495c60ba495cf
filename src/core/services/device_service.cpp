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
    if (!m_deviceId) {
        QString id;
        for (int i = 0; i < 8; ++i)
            id += QStringLiteral("0123456789ABCDEF")[QRandomGenerator::global()->bounded(16)];
        m_deviceId = id;
    }
    return *m_deviceId;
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
    for (const char* key : {"macAddress", "deviceKey", "sessionCode", "qrPayload"}) {
        if (!answer.is_object() || !answer.contains(key) || !answer.at(key).is_string())
            throw FormatError(QStringLiteral("The sign-in session answer is incomplete."));
    }
    if (has(answer, "qrDataUrl") && !answer.at("qrDataUrl").is_string())
        throw FormatError(QStringLiteral("The sign-in session answer is malformed."));
    co_return ActivationInfo{textOf(answer, "sessionCode"), textOf(answer, "qrPayload")};
}

QCoro::Task<Json> DeviceService::pollActivation(QString sessionCode)
{
    if (!ApiClient::isPlainCode(sessionCode))
        throw FormatError(QStringLiteral("The sign-in code is malformed."));
    ApiClient::Request request;
    request.path = QStringLiteral("/auth/activation/poll/") + sessionCode;
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    const Json answer = co_await std::move(sending);
    if (!answer.is_object())
        throw FormatError(QStringLiteral("The sign-in poll answer is not an object."));
    co_return answer;
}

} // namespace velmora
