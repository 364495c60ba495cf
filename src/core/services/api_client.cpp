/*
 * Sends JSON requests to the backend and hides an expired access token from callers. send() runs
 * attempt(), which adds the token and hands the request made by build() to the HTTP client; on a
 * 401 it awaits tryRefresh() and runs attempt() once more. The refresh stores its new tokens in
 * the members attempt() reads, so the repetition picks them up without being told. A base URL has
 * to be set before the first request.
 */
#include "api_client.h"

#include "core/net/errors.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace velmora {

ApiClient* ApiClient::instance()
{
    static ApiClient* client = new ApiClient();
    return client;
}

ApiClient::ApiClient()
    : m_client(HttpClient::Options{kConnectTimeout,
                                   kReceiveTimeout,
                                   {{"Content-Type", "application/json"}},
                                   successStatus,
                                   kMaxAnswerBytes})
{}

std::optional<QString> ApiClient::refusedBaseUrl(const QUrl& url)
{
    if (url.scheme() == u"https")
        return std::nullopt;
    const QHostAddress host(url.host());
    const bool loopback = url.host() == u"localhost" || host.isLoopback();
    if (url.scheme() == u"http" && loopback)
        return std::nullopt;
    return QStringLiteral("The backend address must use HTTPS (plain HTTP is only allowed on "
                          "this machine's loopback addresses).");
}

bool ApiClient::isPlainCode(const QString& code)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(code).hasMatch();
}

void ApiClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    // tryRefresh() copies both values from these options, so a change here reaches later refreshes
    // too.
    m_client.options().connectTimeout = connect;
    m_client.options().receiveTimeout = receive;
}

void ApiClient::setTokens(const QString& accessToken, const QString& refreshToken)
{
    // The access token is held twice: attempt() sends m_accessToken and falls back to the map when
    // that is absent or empty. The refresh token is in the map alone.
    m_accessToken = accessToken;
    m_tokens.insert(QStringLiteral("access_token"), accessToken);
    m_tokens.insert(QStringLiteral("refresh_token"), refreshToken);
}

void ApiClient::clearTokens()
{
    // Both copies must go, or attempt() would take the access token back from the map.
    m_accessToken.reset();
    m_tokens.remove(QStringLiteral("access_token"));
    m_tokens.remove(QStringLiteral("refresh_token"));
}

HttpRequest ApiClient::build(const Request& request) const
{
    QUrl url = m_baseUrl;
    // The paths are simply joined, "/v1" and "/dns" giving "/v1/dns", so the request's path must
    // bring its leading slash.
    url.setPath(url.path() + request.path);
    if (!request.query.isEmpty())
        url.setQuery(request.query);
    HttpRequest http{request.method,
                     url,
                     request.headers,
                     request.body ? QByteArray::fromStdString(request.body->dump()) : QByteArray(),
                     {},
                     {},
                     {}};
    return http;
}

QCoro::Task<HttpResponse> ApiClient::attempt(const Request& request)
{
    if (!m_accessToken || m_accessToken->isEmpty()) {
        const auto stored = m_tokens.constFind(QStringLiteral("access_token"));
        if (stored != m_tokens.cend())
            m_accessToken = *stored;
    }
    HttpRequest http = build(request);
    if (m_accessToken && !m_accessToken->isEmpty())
        http.headers.append({"Authorization", "Bearer " + m_accessToken->toUtf8()});
    if (!m_baseUrl.isValid() || m_baseUrl.host().isEmpty())
        throw RequestError(RequestError::Kind::Connection,
                           QStringLiteral("No backend is configured."));
    QCoro::Task<HttpResponse> sending = m_client.send(std::move(http));
    HttpResponse response = co_await std::move(sending);
    co_return response;
}

// The request is taken by value so that it lives in this coroutine's frame: attempt() holds only a
// reference, and both attempts need it across suspensions.
QCoro::Task<Json> ApiClient::send(Request request)
{
    HttpResponse response;
    // No co_await may stand inside a catch block, so the first failure is
    // kept and handled after it.
    std::optional<RequestError> unauthorized;
    try {
        response = co_await attempt(request);
    } catch (const RequestError& error) {
        if (error.status() != 401)
            throw;
        unauthorized = error;
    }
    if (unauthorized) {
        // Also false when no refresh token is held, in which case nothing is sent and the caller
        // gets the 401.
        const bool refreshed = co_await tryRefresh();
        if (!refreshed)
            throw *unauthorized;
        bool repeated = false;
        try {
            response = co_await attempt(request);
            // Reached only if the second attempt did not throw. A second 401 therefore ends here
            // as well, without another refresh.
            repeated = true;
        } catch (...) {
        }
        if (!repeated)
            throw *unauthorized; // the caller sees the first attempt's error
    }
    // A body of nothing but white space counts as empty and gives null instead of a FormatError.
    if (response.body.trimmed().isEmpty())
        co_return Json();
    Json decoded = readJson(std::string_view(response.body.constData(), response.body.size()));
    if (decoded.is_discarded())
        throw FormatError(QStringLiteral("The backend's answer could not be read."));
    co_return std::move(decoded);
}

QCoro::Task<bool> ApiClient::tryRefresh()
{
    const auto stored = m_tokens.constFind(QStringLiteral("refresh_token"));
    if (stored == m_tokens.cend())
        co_return false;
    // A plain client without hooks, so that the refresh can never refresh
    // itself; with the same time-outs, so that a refresh that never answers
    // cannot hold the request that waits for it for ever.
    HttpClient plain(HttpClient::Options{m_client.options().connectTimeout,
                                         m_client.options().receiveTimeout,
                                         {},
                                         successStatus,
                                         kMaxAnswerBytes});
    QUrl url = m_baseUrl;
    url.setPath(url.path() + QStringLiteral("/auth/refresh"));
    // The token is copied into the body before the first suspension; after it, setTokens() or
    // clearTokens() may have changed the map and made the iterator invalid.
    const Json body{{"refreshToken", stored->toStdString()}};
    HttpRequest request{"POST",
                        url,
                        {{"Content-Type", "application/json"}},
                        QByteArray::fromStdString(body.dump()),
                        {},
                        {},
                        {}};
    try {
        QCoro::Task<HttpResponse> sending = plain.send(std::move(request));
        const HttpResponse response = co_await std::move(sending);
        const Json answer =
            readJson(std::string_view(response.body.constData(), response.body.size()));
        // Both tokens are required because setTokens() replaces the pair; an answer with just one
        // is treated like a failed refresh.
        if (!answer.is_object() || !answer.contains("accessToken") ||
            !answer.at("accessToken").is_string() || !answer.contains("refreshToken") ||
            !answer.at("refreshToken").is_string())
            throw FormatError(QStringLiteral("The refresh answer is incomplete."));
        setTokens(QString::fromStdString(answer.at("accessToken").get<std::string>()),
                  QString::fromStdString(answer.at("refreshToken").get<std::string>()));
        co_return true;
    } catch (...) {
        // Any failure, a time-out as much as a refusal, drops both tokens, so later requests carry
        // no bearer token from here until setTokens() is called again.
        clearTokens();
        co_return false;
    }
}

} // namespace velmora
