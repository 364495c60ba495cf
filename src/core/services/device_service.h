#pragma once

#include "api_client.h"

namespace velmora {

struct ActivationInfo
{
    QString sessionCode;
    QString qrPayload;
};

// The television's side of phone sign-in.
class DeviceService
{
public:
    static DeviceService* instance();
    explicit DeviceService(ApiClient* api);

    // Eight upper-case hexadecimal digits, drawn at first use and kept for the
    // run only: every start presents a new one.
    QString deviceId();

    QCoro::Task<ActivationInfo> initActivation();
    // The poll answer as it stands; "status" says "completed", "expired" or
    // anything else for still waiting. Throws when it is not an object.
    QCoro::Task<Json> pollActivation(QString sessionCode);

private:
    ApiClient* m_api;
    std::optional<QString> m_deviceId;
};

} // namespace velmora
