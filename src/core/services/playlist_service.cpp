/*
 * Turns a playlist address into a catalogue, parsing on a worker while the caller's coroutine
 * waits. A local file is parsed in one worker call. A web address goes through a Feed: FeedDevice
 * puts the arriving bytes in, and parseFeed takes them out on another thread. The worker reports
 * parse errors as text in an Outcome, which load() or download() throws as a UserError once it
 * resumes. The feed has to be closed before the parse is awaited, or the worker would wait for
 * more bytes.
 */
#include "playlist_service.h"

#include "core/net/errors.h"
#include "core/version.h"
#include "on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace velmora {

namespace {

// The bytes of a download on their way to the parser: written on the
// interface thread as they arrive, read by the worker that parses them.
struct Feed
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> pieces;
    bool closed = false;
    bool abandoned = false;

    void put(const QByteArray& piece)
    {
        std::lock_guard lock(mutex);
        pieces.push_back(piece);
        changed.notify_one();
    }
    // Sets both flags under one lock, so the worker cannot see the feed closed and miss that it
    // was abandoned.
    void close(bool abandon)
    {
        std::lock_guard lock(mutex);
        closed = true;
        abandoned = abandon;
        changed.notify_one();
    }
    // The next piece; none at the end (or when the download failed).
    std::optional<QByteArray> take()
    {
        std::unique_lock lock(mutex);
        // The condition also catches a piece or a close that came before the wait began, when its
        // notification had no listener.
        changed.wait(lock, [this] { return !pieces.empty() || closed; });
        // After a normal close the queued pieces still come out before the end is reported; after
        // an abandoned one they are dropped.
        if (abandoned || pieces.empty())
            return std::nullopt;
        QByteArray piece = std::move(pieces.front());
        pieces.pop_front();
        return piece;
    }
};

class FeedDevice : public QIODevice
{
public:
    explicit FeedDevice(std::shared_ptr<Feed> feed) : m_feed(std::move(feed))
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Copies the bytes, because the writer's buffer need not outlive this call while the piece
        // may wait in the queue.
        m_feed->put(QByteArray(data, size));
        return size;
    }

private:
    std::shared_ptr<Feed> m_feed;
};

// What a parse came to: a catalogue, or the text to show. Both are empty when the feed was
// abandoned, so download() looks at its own failure first.
struct Outcome
{
    std::shared_ptr<const PlaylistCatalogue> catalogue;
    QString failure;
};

Outcome parseFeed(const std::shared_ptr<Feed>& feed)
{
    try {
        m3u::Parser parser;
        while (std::optional<QByteArray> piece = feed->take())
            parser.feed(std::string_view(piece->constData(), size_t(piece->size())));
        {
            // An empty take() means either the end or a failed download. Without this check a list
            // cut off halfway would be built as if it were whole.
            std::lock_guard lock(feed->mutex);
            if (feed->abandoned)
                return {};
        }
        return {PlaylistCatalogue::build(parser.finish()), {}};
    } catch (const m3u::NotAPlaylist&) {
        return {nullptr, QString::fromLatin1(PlaylistService::kNotAPlaylist)};
    } catch (const std::exception&) {
        return {nullptr, QStringLiteral("The playlist could not be read.")};
    }
}

} // namespace

PlaylistService* PlaylistService::instance()
{
    static PlaylistService* service = new PlaylistService();
    return service;
}

PlaylistService::PlaylistService()
    : m_client(HttpClient::Options{kConnectTimeout,
                                   kReceiveTimeout,
                                   {{"User-Agent", QByteArray(kUserAgent)}},
                                   successStatus,
                                   kMaxBytes,
                                   QStringLiteral("playlist server")})
{}

QString PlaylistService::normalised(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return text;
    if (scheme == u"file")
        return url.isLocalFile() ? QUrl::fromLocalFile(url.toLocalFile()).toString() : QString();
    // A scheme of one letter is let through as a Windows drive: "C:/tv.m3u" parses with the scheme
    // "c" but is a path.
    if (!scheme.isEmpty() && scheme.size() > 1)
        return {}; // another scheme: neither a web address nor a file
    QString path = text;
    // mid(1) drops the "~" and keeps the slash, so "~/tv.m3u" becomes the home folder followed by
    // "/tv.m3u".
    if (path.startsWith(u"~/"))
        path = QDir::homePath() + path.mid(1);
    if (!QFileInfo(path).isAbsolute())
        return {};
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString();
}

QString PlaylistService::titleOf(const QString& address)
{
    const QUrl url(address);
    if (url.isLocalFile())
        return QFileInfo(url.toLocalFile()).fileName();
    return url.host();
}

// The arguments are taken by value because the coroutine goes on after its caller's own variables
// may be gone.
QCoro::Task<std::shared_ptr<const PlaylistCatalogue>>
PlaylistService::load(QString address, QPointer<QObject> abandonWith)
{
    const QUrl url(address);
    if (!url.isLocalFile()) {
        QCoro::Task<std::shared_ptr<const PlaylistCatalogue>> downloading =
            download(url, std::move(abandonWith));
        co_return co_await std::move(downloading);
    }
    // Bounded as a download is: a file of many gigabytes is no playlist.
    if (QFileInfo(url.toLocalFile()).size() > kMaxBytes)
        throw UserError(QStringLiteral("This playlist file is larger than %1 MB.")
                            .arg(kMaxBytes / (1024 * 1024)));
    const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
    QCoro::Task<std::shared_ptr<Outcome>> reading = onWorker([path] {
        try {
            return Outcome{PlaylistCatalogue::build(m3u::parseFile(path)), {}};
        } catch (const m3u::NotAPlaylist&) {
            return Outcome{nullptr, QString::fromLatin1(kNotAPlaylist)};
        } catch (const std::exception&) {
            return Outcome{nullptr, QString::fromLatin1(kNoFile)};
        }
    });
    const std::shared_ptr<Outcome> outcome = co_await std::move(reading);
    if (!outcome->catalogue)
        throw UserError(outcome->failure);
    co_return outcome->catalogue;
}

QCoro::Task<std::shared_ptr<const PlaylistCatalogue>>
PlaylistService::download(QUrl url, QPointer<QObject> abandonWith)
{
    auto feed = std::make_shared<Feed>();
    // Parsing starts before the download so that pieces are read as they come. The lambda's own
    // pointer keeps the feed alive for the worker.
    QFuture<Outcome> parsing = QtConcurrent::run([feed] { return parseFeed(feed); });
    FeedDevice sink(feed);
    std::optional<RequestError> failure;
    try {
        QCoro::Task<> downloading = m_client.download(url, {}, &sink, {}, std::move(abandonWith));
        co_await std::move(downloading);
    } catch (const RequestError& error) {
        // Kept for later, since a coroutine cannot await inside a catch block and the worker must
        // be waited for first.
        failure = error;
    }
    feed->close(failure.has_value());
    const Outcome outcome = co_await parsing;
    // The download's failure goes before the parser's result. An oversized reply keeps its own
    // message, an error status gives kRefused, and the rest give kUnreachable.
    if (failure) {
        if (failure->kind() == RequestError::Kind::TooLarge)
            throw UserError(failure->message());
        throw UserError(QString::fromLatin1(
            failure->kind() == RequestError::Kind::Status ? kRefused : kUnreachable));
    }
    if (!outcome.catalogue)
        throw UserError(outcome.failure);
    co_return outcome.catalogue;
}

} // namespace velmora
