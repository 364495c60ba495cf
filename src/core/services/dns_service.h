#pragma once

#include "api_client.h"

#include <QList>
#include <optional>

namespace velmora {

// One of the provider's servers, as the backend lists it.
struct DnsProfile
{
    QString id;
    QString title;
    QString hostUrl;
    bool isDefault = false;
    std::optional<QString> epgUrl;
    // A playlist typed in on the sign-in page: hostUrl is its address.
    bool playlist = false;
    bool operator==(const DnsProfile&) const = default;
};

// The server list, loaded once per run from the backend.
class DnsService
{
public:
    static DnsService* instance();
    explicit DnsService(ApiClient* api);

    // The list, asked for on the first call that finds it unloaded. Throws on
    // a request error or an answer of the wrong shape; then nothing is kept.
    QCoro::Task<QList<DnsProfile>> getActiveProfiles();
    // Never loads: before a successful load it finds nothing.
    std::optional<DnsProfile> byId(const QString& id) const;
    bool isLoaded() const { return m_profiles.has_value(); }
    // Forgets the loaded list (a new backend, tests).
    void clear() { m_profiles.reset(); }

    // The list's answer read; throws FormatError when it or an entry is
    // not of the expected shape.
    static QList<DnsProfile> profilesFrom(const Json& answer);
    static DnsProfile profileFromJson(const Json& entry);

private:
    ApiClient* m_api;
    std::optional<QList<DnsProfile>> m_profiles;
};

} // namespace velmora
