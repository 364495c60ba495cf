/*
 * Sends HTTP requests as coroutines and turns each finished reply into a result or a RequestError.
 * send() gathers the body in memory and inflates it, while download() passes the bytes to a sink
 * as they come. Both hang two helpers on the reply as its children: one aborts it on a time-out,
 * the other once the body passes a bound. An abort only finishes the reply, so after the wait the
 * causes are asked for in a fixed order: size, time-out, status, completeness.
 */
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
        // One timer serves both limits: it starts with the connect limit, and each later sign of
        // life restarts it with the receive limit. With a receive limit of 15 s, a chunk that
        // comes at 14 s moves the deadline to 29 s.
        arm(connect);
        QObject::connect(&m_timer, &QTimer::timeout, reply, [this, reply] {
            // Set before abort(), which can finish the reply at once and so wake the coroutine
            // that reads expired().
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
        // A duration of zero or less switches that limit off.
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
    // setRawHeader() replaces a header of the same name, so the order sets the rank: the request's
    // own headers win over the defaults, and both win over the encoding above.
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
    // Asked first, because a reply aborted by the timer may have no status, which would read as an
    // unreachable server, or a good status with half a body.
    if (timedOut)
        throw RequestError(RequestError::Kind::Timeout,
                           QStringLiteral("The server took too long to answer."));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw RequestError(RequestError::Kind::Connection,
                           QStringLiteral("The server could not be reached."));
    // The rule alone decides here, not reply->error(): a 404 that the rule accepts is returned
    // like a 200.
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
    // Qt numbers its connection failures, an abort among them, below the proxy errors. The higher
    // codes include those for HTTP statuses such as 404, which can come with a whole body.
    const bool connectionFailed =
        error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding");
    const bool plain = encoding.isEmpty() || encoding == "identity";
    // With 1000 bytes announced and 600 received the answer was cut off. An answer without a
    // length passes, and so does a compressed one, whose early end shows when it is inflated.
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

void HttpClient::throwTooLarge(qint64 bound) const
{
    // The bound is rounded up to whole megabytes: 1.5 MB is reported as 2.
    throw RequestError(RequestError::Kind::TooLarge,
                       QStringLiteral("The %1 sent more than %2 MB.")
                           .arg(m_options.peer)
                           .arg((bound + 1024 * 1024 - 1) / (1024 * 1024)));
}

namespace {

// Reads a reply's body as it arrives, up to `bound` bytes: past it (or when
// the announced length is past it) the reply is aborted, so that an endless
// answer costs no more memory than the bound.
class BoundedBody : public QObject
{
public:
    // As a child of the reply it lives just as long. With `keep` given, each chunk goes there and
    // body() stays empty.
    BoundedBody(QNetworkReply* reply, qint64 bound,
                std::function<bool(const QByteArray&)> keep = {})
        : QObject(reply), m_reply(reply), m_bound(bound), m_keep(std::move(keep))
    {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (announced.isValid() && announced.toLongLong() > m_bound)
                overflow();
        });
        QObject::connect(reply, &QIODevice::readyRead, this, [this] { take(); });
    }

    // What is left once the reply has finished.
    void takeRest() { take(); }
    bool overflowed() const { return m_overflowed; }
    bool keepFailed() const { return m_keepFailed; }
    qint64 received() const { return m_received; }
    QByteArray& body() { return m_body; }

private:
    void take()
    {
        // An aborted reply (abandoned, timed out) is closed: nothing is left to read.
        if (m_overflowed || !m_reply->isOpen())
            return;
        const QByteArray bytes = m_reply->readAll();
        // Tested before the bytes are counted or kept; reaching the bound exactly is allowed. With
        // a bound of 100 and 90 received, 10 more pass and 11 overflow.
        if (m_received + bytes.size() > m_bound)
            return overflow();
        m_received += bytes.size();
        // After a failed `keep` the later bytes are dropped but still counted, so received() can
        // still tell whether the whole body came.
        if (!m_keep)
            m_body.append(bytes);
        else if (!m_keepFailed && !m_keep(bytes))
            m_keepFailed = true;
    }
    void overflow()
    {
        // Set before abort(), so that signals sent during the abort find it and take() reads
        // nothing more.
        m_overflowed = true;
        m_body.clear();
        m_reply->abort();
    }

    QNetworkReply* m_reply;
    qint64 m_bound;
    std::function<bool(const QByteArray&)> m_keep; // empty: kept in body()
    QByteArray m_body;
    qint64 m_received = 0;
    bool m_overflowed = false;
    bool m_keepFailed = false;
};

} // namespace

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
    // deleteLater() because the coroutine may be resumed from within one of the reply's own
    // signals, where deleting the sender at once would crash. It also runs when an error is thrown
    // below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto* guard = new TimeoutGuard(reply, m_options.connectTimeout, m_options.receiveTimeout);
    if (request.onProgress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, request.onProgress);
    // The destroyed object's signal aborts the reply, and the wait then ends in a RequestError.
    // With the reply as receiver, the connection ends with whichever of the two goes first.
    if (request.abandonWith)
        QObject::connect(request.abandonWith, &QObject::destroyed, reply, &QNetworkReply::abort);
    // Zero or less means the client's own bound.
    const qint64 bound = request.maxBodyBytes > 0 ? request.maxBodyBytes : m_options.maxBodyBytes;
    auto* reading = new BoundedBody(reply, bound);

    co_await qCoro(reply).waitForFinished();

    reading->takeRest();
    // Comes before the status check, since the abort made on overflow would otherwise pass for a
    // broken connection.
    if (reading->overflowed())
        throwTooLarge(bound);
    const StatusRule& accept = request.acceptStatus ? request.acceptStatus : m_options.acceptStatus;
    const int status = acceptedStatus(reply, guard->expired(), accept);
    QByteArray body = std::move(reading->body());
    // Measured before inflating, because the announced length counts the bytes as sent.
    requireWholeBody(reply, body.size());
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding == "gzip" || encoding == "deflate") {
        bool overLimit = false;
        // The same bound applies again to the inflated size: under a bound of 16 MB, 1 MB that
        // inflates to 100 MB is refused as too large.
        std::optional<QByteArray> plain = inflated(body, bound, &overLimit);
        if (overLimit)
            throwTooLarge(bound);
        if (!plain)
            throwCutOff(); // a compressed answer that stops before its end
        body = std::move(*plain);
    }
    co_return HttpResponse{status, std::move(body)};
}

// The sink is borrowed and must outlive the transfer. Bytes are written as they arrive, before the
// status is known, so after an error it may hold part of a file or the body of a refused answer.
QCoro::Task<> HttpClient::download(const QUrl& url, Headers headers, QIODevice* sink,
                                   std::function<void(qint64, qint64)> onProgress,
                                   QPointer<QObject> abandonWith)
{
    // Files are stored as sent: a compressed guide is read compressed.
    QNetworkReply* reply = m_network.get(makeRequest(url, headers, "identity"));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto* guard = new TimeoutGuard(reply, m_options.connectTimeout, m_options.receiveTimeout);
    if (onProgress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, onProgress);
    if (abandonWith)
        QObject::connect(abandonWith, &QObject::destroyed, reply, &QNetworkReply::abort);
    auto* reading = new BoundedBody(reply, m_options.maxBodyBytes, [sink](const QByteArray& bytes) {
        // A short write counts as a failure too.
        return sink->write(bytes) == bytes.size();
    });

    co_await qCoro(reply).waitForFinished();

    reading->takeRest();
    if (reading->overflowed())
        throwTooLarge(m_options.maxBodyBytes);
    acceptedStatus(reply, guard->expired(), m_options.acceptStatus);
    requireWholeBody(reply, reading->received());
    // Asked last, so a refused status or a broken connection is reported ahead of a storage
    // failure.
    if (reading->keepFailed())
        throw RequestError(RequestError::Kind::Connection,
                           QStringLiteral("The download could not be stored."));
}

} // namespace velmora
