#include "http_client.h"

#include "errors.h"
#include "gzip.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace velmora {

bool successStatus(int status)
{
    return status >= 200 && status < 300;
}

namespace {

// Aborts a reply that waits too long to connect or goes silent too long.
class TimeoutGuard : public QObject
{
public:
    TimeoutGuard(QNetworkReply* reply, std::chrono::milliseconds connect,
                 std::chrono::milliseconds receive)
        : QObject(reply), m_receive(receive)
    {
        m_timer.setSingleShot(true);
        connect_(reply);
        arm(connect);
        QObject::connect(&m_timer, &QTimer::timeout, reply, [this, reply] {
            m_expired = true;
            reply->abort();
        });
    }

    bool expired() const { return m_expired; }

private:
    void connect_(QNetworkReply* reply)
    {
        QObject::connect(reply, &QNetworkReply::requestSent, this, [this] { arm(m_receive); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] { arm(m_receive); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, [this] { arm(m_receive); });
    }
    void arm(std::chrono::milliseconds duration)
    {
        if (duration.count() > 0)
            m_timer.start(duration);
        else
            m_timer.stop();
    }

    QTimer m_timer;
    std::chrono::milliseconds m_receive;
    bool m_expired = false;
};

} // namespace

QNetworkRequest HttpClient::makeRequest(const QUrl& url, const Headers& headers,
                                        const QByteArray& acceptEncoding) const
{
    QNetworkRequest request(url);
    // Named here, so that the answer arrives as sent: Qt inflates what it
    // asked for itself and then hides the length, and a cut-off answer would
    // pass for a shorter whole one.
    request.setRawHeader("Accept-Encoding", acceptEncoding);
    for (const auto& [name, value] : m_options.defaultHeaders)
        request.setRawHeader(name, value);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

// The status of a finished reply, once it counts as an answer; else the
// request error that the caller sees.
static int acceptedStatus(QNetworkReply* reply, bool timedOut, const StatusRule& accept)
{
    if (timedOut)
        throw RequestError(RequestError::Kind::Timeout,
                           QStringLiteral("The server took too long to answer."));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw RequestError(RequestError::Kind::Connection,
                           QStringLiteral("The server could not be reached."));
    if (!accept(status.toInt()))
        throw RequestError(
            RequestError::Kind::Status,
            QStringLiteral("The server answered with status %1.").arg(status.toInt()),
            status.toInt());
    return status.toInt();
}

bool wholeBodyArrived(QNetworkReply* reply, qint64 received)
{
    const QNetworkReply::NetworkError error = reply->error();
    const bool connectionFailed =
        error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding");
    const bool plain = encoding.isEmpty() || encoding == "identity";
    return !connectionFailed &&
           !(plain && announced.isValid() && received < announced.toLongLong());
}

[[noreturn]] static void throwCutOff()
{
    throw RequestError(RequestError::Kind::Connection,
                       QStringLiteral("The connection broke before the whole answer arrived."));
}

static void requireWholeBody(QNetworkReply* reply, qint64 received)
{
    if (!wholeBodyArrived(reply, received))
        throwCutOff();
}

HttpClient::HttpClient() : HttpClient(Options()) {}

HttpClient::HttpClient(Options options) : m_options(std::move(options)) {}

QCoro::Task<HttpResponse> HttpClient::get(const QUrl& url, Headers headers)
{
    return send(HttpRequest{"GET", url, std::move(headers), {}, {}, {}, {}});
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    const QNetworkRequest networkRequest = makeRequest(request.url, request.headers, "gzip");
    QNetworkReply* reply =
        request.body.isEmpty() && request.method == "GET"
            ? m_network.get(networkRequest)
            : m_network.sendCustomRequest(networkRequest, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto* guard = new TimeoutGuard(reply, m_options.connectTimeout, m_options.receiveTimeout);
    if (request.onProgress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, request.onProgress);
    if (request.abandonWith)
        QObject::connect(request.abandonWith, &QObject::destroyed, reply, &QNetworkReply::abort);

    co_await qCoro(reply).waitForFinished();

    const StatusRule& accept = request.acceptStatus ? request.acceptStatus : m_options.acceptStatus;
    const int status = acceptedStatus(reply, guard->expired(), accept);
    QByteArray body = reply->readAll();
    requireWholeBody(reply, body.size());
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding == "gzip" || encoding == "deflate") {
        std::optional<QByteArray> plain = inflated(body);
        if (!plain)
            throwCutOff(); // a compressed answer that stops before its end
        body = std::move(*plain);
    }
    co_return HttpResponse{status, std::move(body)};
}

QCoro::Task<> HttpClient::download(const QUrl& url, Headers headers, QIODevice* sink,
                                   std::function<void(qint64, qint64)> onProgress)
{
    // Files are stored as sent: a compressed guide is read compressed.
    QNetworkReply* reply = m_network.get(makeRequest(url, headers, "identity"));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto* guard = new TimeoutGuard(reply, m_options.connectTimeout, m_options.receiveTimeout);
    bool sinkFailed = false;
    qint64 received = 0;
    if (onProgress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, onProgress);
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, sink, &sinkFailed, &received] {
        const QByteArray bytes = reply->readAll();
        received += bytes.size();
        if (sink->write(bytes) != bytes.size())
            sinkFailed = true;
    });

    co_await qCoro(reply).waitForFinished();

    acceptedStatus(reply, guard->expired(), m_options.acceptStatus);
    const QByteArray rest = reply->readAll();
    received += rest.size();
    requireWholeBody(reply, received);
    if (sinkFailed || sink->write(rest) != rest.size())
        throw RequestError(RequestError::Kind::Connection,
                           QStringLiteral("The download could not be stored."));
}

} // namespace velmora
