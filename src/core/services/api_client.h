#pragma once

#include "core/json/json.h"
#include "core/net/http_client.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// The one client of the product's backend: base URL with path "/v1", JSON
// bodies, a bearer token when one is held, and on a 401 one token refresh and
// one repetition of the request.
class ApiClient
{
public:
    static constexpr std::chrono::seconds kConnectTimeout{10};
    static constexpr std::chrono::seconds kReceiveTimeout{30};
    // The backend's answers are small: a library of thousands of titles is a
    // few MB.
    static constexpr qint64 kMaxAnswerBytes = 8LL * 1024 * 1024;

    static ApiClient* instance();
    ApiClient();

    // The backend's base URL, path "/v1" included; empty when none is configured.
    QUrl baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QUrl& url) { m_baseUrl = url; }
    // Why `url` may not be used as the backend, or none: it must be HTTPS,
    // except on this machine's loopback addresses.
    static std::optional<QString> refusedBaseUrl(const QUrl& url);
    // Whether a code handed out by the backend may go into a request path as
    // it is: letters, digits, "-" and "_" only, so it cannot change the path.
    static bool isPlainCode(const QString& code);

    struct Request
    {
        QByteArray method = "GET";
        QString path; // relative to the base URL, e.g. "/dns"
        QUrlQuery query;
        std::optional<Json> body;
        Headers headers;
    };
    // The decoded JSON answer (null for an empty body). Throws RequestError
    // (with the status where there was an answer) or FormatError.
    QCoro::Task<Json> send(Request request);

    void setTokens(const QString& accessToken, const QString& refreshToken);
    void clearTokens();
    std::optional<QString> accessToken() const { return m_accessToken; }

    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive);

private:
    QCoro::Task<HttpResponse> attempt(const Request& request);
    QCoro::Task<bool> tryRefresh();
    HttpRequest build(const Request& request) const;

    QUrl m_baseUrl;
    HttpClient m_client;
    QHash<QString, QString> m_tokens; // in memory only: tokens never survive a restart
    std::optional<QString> m_accessToken;
};

} // namespace velmora
