#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <qcorotask.h>

namespace velmora {

struct HttpResponse
{
    int status = 0;
    QByteArray body;

    // The body as text; malformed UTF-8 becomes replacement characters.
    QString text() const { return QString::fromUtf8(body); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;
using StatusRule = std::function<bool(int status)>;

// A connection that drops mid-body still leaves the status of the headers:
// the reply's own error and the announced length tell a cut-off answer from a
// whole one (a compressed answer announces its compressed length). Every
// reader of the network checks it; a cut-off answer is a connection failure.
bool wholeBodyArrived(QNetworkReply* reply, qint64 received);

// Only 2xx answers count unless a request says otherwise.
bool successStatus(int status);

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    Headers headers;
    QByteArray body;
    StatusRule acceptStatus; // empty: the client's rule
    // Told as the answer arrives: bytes so far and the announced length (-1
    // when not announced; a compressed answer counts its compressed bytes).
    std::function<void(qint64 received, qint64 total)> onProgress;
    // When this object is destroyed the request is aborted and fails as a
    // connection error: a caller's way to give up an answer it no longer wants.
    QPointer<QObject> abandonWith;
    // The most this answer may hold, as sent and once inflated; 0: the
    // client's bound.
    qint64 maxBodyBytes = 0;
};

// One HTTP client: a network manager with the time-outs and default headers
// of one peer. The connect time-out runs until the request has been sent; the
// receive time-out is the longest silence allowed after that, reset by every
// byte that arrives. No answer is read past the client's size bound, before
// or after inflating: an answer larger than that fails as TooLarge with
// "The <peer> sent more than N MB.".
class HttpClient
{
public:
    // Real panels send catalogue lists of 100 MB and more.
    static constexpr qint64 kDefaultMaxBodyBytes = 256LL * 1024 * 1024;

    struct Options
    {
        std::chrono::milliseconds connectTimeout{0}; // 0: none
        std::chrono::milliseconds receiveTimeout{0}; // 0: none
        Headers defaultHeaders;
        StatusRule acceptStatus = successStatus;
        qint64 maxBodyBytes = kDefaultMaxBodyBytes;
        QString peer = QStringLiteral("server"); // who answers, in the size error
    };

    HttpClient();
    explicit HttpClient(Options options);

    Options& options() { return m_options; }

    // Gives the answer when its status is accepted; else throws RequestError.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(const QUrl& url, Headers headers = {});

    // Streams the body of a GET into `sink` as it arrives, so that large files
    // never sit in memory whole. Throws RequestError like send(), TooLarge
    // past the client's bound; what was written by then is for the caller to
    // discard. `onProgress` and `abandonWith` are as for send().
    QCoro::Task<> download(const QUrl& url, Headers headers, QIODevice* sink,
                           std::function<void(qint64 received, qint64 total)> onProgress = {},
                           QPointer<QObject> abandonWith = {});

private:
    QNetworkRequest makeRequest(const QUrl& url, const Headers& headers,
                                const QByteArray& acceptEncoding) const;
    [[noreturn]] void throwTooLarge(qint64 bound) const;

    Options m_options;
    QNetworkAccessManager m_network;
};

} // namespace velmora
