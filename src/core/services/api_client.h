#pragma once

#include <QUrl>

namespace velmora {

// The one client of the product's backend. Created first of all services so
// that its configuration is settled before anything talks to the backend.
class ApiClient
{
public:
    static ApiClient* instance();

    // The backend's base URL, path "/v1" included; empty when none is configured.
    QUrl baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QUrl& url) { m_baseUrl = url; }

private:
    ApiClient() = default;

    QUrl m_baseUrl;
};

} // namespace velmora
