#pragma once

#include "api_client.h"

namespace velmora {

struct ActivationInfo
{
    QString sessionCode;
    QString qrPayload;

    // Throws FormatError when a field is missing or of the wrong type.
    static ActivationInfo fromAnswer(const Json& answer);
};

// What the phone sent, once the poll says "completed": a server of the list
// by id, or an address typed on the phone (with its guide's, if any).
struct PhoneSignin
{
    QString status; // "completed", "expired", anything else: still waiting
    QString username;
    QString password;
    std::optional<QString> dnsProfileId;
    std::optional<QString> serverUrl;
    std::optional<QString> epgUrl;

    // Any value reads: what is missing or unusable is empty or none.
    static PhoneSignin fromAnswer(const Json& answer);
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
    // The poll answer as it stands. Throws when it is not an object.
    QCoro::Task<PhoneSignin> pollActivation(QString sessionCode);

private:
    ApiClient* m_api;
    std::optional<QString> m_deviceId;
};

} // namespace velmora
