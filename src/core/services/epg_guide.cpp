#include "epg_guide.h"

#include "core/catalogue_index/index_rows.h"
#include "core/diagnostics/frame_log.h"
#include "core/net/errors.h"
#include "core/net/gzip.h"
#include "core/xmltv/title_index.h"
#include "core/xmltv/xmltv_parse.h"
#include "data_folder.h"
#include "on_worker.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace velmora {

namespace {
// Some guide hosts only answer players they know.
const QByteArray kUserAgent = QByteArrayLiteral("VLC/3.0.20 LibVLC/3.0.20");
} // namespace

EpgGuide* EpgGuide::instance()
{
    static EpgGuide* guide = new EpgGuide(QString());
    return guide;
}

EpgGuide::EpgGuide(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)),
      m_client(HttpClient::Options{std::chrono::milliseconds(0),
                                   kReceiveTimeout,
                                   {{"User-Agent", kUserAgent}},
                                   successStatus,
                                   kMaxGuideBytes,
                                   QStringLiteral("guide server")})
{}

void EpgGuide::setReceiveTimeout(std::chrono::milliseconds timeout)
{
    m_client.options().receiveTimeout = timeout;
}

QString EpgGuide::cachePath() const
{
    return (m_folder.isEmpty() ? dataFolder() : m_folder) + QStringLiteral("/epg.xml");
}

QByteArray EpgGuide::sourceKey(const QString& url)
{
    // The hash is 64 hexadecimal digits, so equal addresses compare equal without the address
    // itself being written to disk.
    return QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Whether the kept guide came from `url`.
static bool cacheCameFrom(const QString& sourcePath, const QString& url)
{
    // A missing or unreadable mark gives false, and the cache is then downloaded again.
    QFile source(sourcePath);
    return source.open(QIODevice::ReadOnly) &&
           source.read(256).trimmed() == EpgGuide::sourceKey(url);
}

QCoro::Task<> EpgGuide::loadFromUrl(QString url, bool force)
{
    try {
        co_await load(url, force);
    } catch (const std::exception&) {
        // A background load shows nothing; the guide stays as it was.
    }
}

// The guide in memory keeps answering until a new one has parsed: a failed
// refresh must not send every channel back to the short EPG for the run.
QCoro::Task<> EpgGuide::refresh(QString url)
{
    // Asked for while another load runs (every sign-in starts one), load()
    // waits for that one and then downloads anew, so that an update is never
    // reported for a guide that was not read.
    co_await load(url, true);
}

void EpgGuide::forget()
{
    ++m_generation;
    m_loadTicket.reset();
    m_guide.reset();
    m_loaded = false;
    m_loadedUrl.reset();
    emit stateChanged();
    setTitles(nullptr);
}

void EpgGuide::setTitles(std::shared_ptr<const xmltv::TitleIndex> titles)
{
    if (titles == m_titles)
        return;
    m_titles = std::move(titles);
    emit titlesChanged();
}

// After the guide is in use: live TV has its rows while the titles index.
QCoro::Task<> EpgGuide::indexTitles(std::shared_ptr<const xmltv::Guide> guide, int generation)
{
    QPointer<EpgGuide> self(this);
    std::shared_ptr<xmltv::TitleIndex> titles;
    try {
        QCoro::Task<std::shared_ptr<xmltv::TitleIndex>> indexing =
            onWorker([guide] { return xmltv::TitleIndex(guide, index::appendFolded); });
        titles = co_await std::move(indexing);
    } catch (const std::exception&) {
        co_return; // (out of memory, say) the guide stays, unsearched
    }
    if (!self || generation != m_generation || m_guide != guide)
        co_return;
    markFrameLog("guide-titles-bytes", (long long)titles->bytes());
    setTitles(std::move(titles));
}

QString EpgGuide::downloadText(qint64 received, qint64 total)
{
    const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / 1e6, 'f', 1); };
    QString text = QStringLiteral("Downloading the guide… ") + mb(received);
    if (total > 0)
        text += QStringLiteral(" of ") + mb(total);
    return text + QStringLiteral(" MB");
}

QString EpgGuide::readingText(qint64 read, qint64 total)
{
    if (total <= 0)
        return QStringLiteral("Reading the guide…");
    // The division drops the fraction, so 3 of 8 bytes shows 37%. The clamp keeps the figure
    // within 0 to 100 if the count passes the size measured beforehand.
    const qint64 percent = std::clamp<qint64>(read * 100 / total, 0, 100);
    return QStringLiteral("Reading the guide… %1%").arg(percent);
}

void EpgGuide::setProgressText(const QString& text)
{
    // Progress is reported far more often than its rounded text changes, so an equal text sends no
    // signal.
    if (m_progressText == text)
        return;
    m_progressText = text;
    emit progressChanged();
}

// A guide file starts with gzip's signature, or with "<" after an optional
// byte order mark and white space.
static bool looksLikeGuide(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray start = file.read(4096);
    if (looksGzipped(start))
        return true;
    // The mark's three bytes are not white space, so trimmed() would leave them in front of the
    // "<".
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    const QByteArray text = start.trimmed();
    return text.startsWith('<');
}

QCoro::Task<> EpgGuide::download(const QString& url, QPointer<QObject> abandonWith)
{
    // Downloaded beside the cache and renamed over it only when complete.
    const QString partial = cachePath() + QStringLiteral(".download");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("The guide cannot be stored."));
    try {
        const QUrl address(url);
        const Headers noHeaders;
        // The report callback holds a guarded pointer, so a report arriving after the guide is
        // destroyed does nothing.
        QPointer<EpgGuide> self(this);
        std::function<void(qint64, qint64)> report = [self](qint64 received, qint64 total) {
            if (self)
                self->setProgressText(downloadText(received, total));
        };
        QCoro::Task<> downloading =
            m_client.download(address, noHeaders, &file, report, std::move(abandonWith));
        co_await std::move(downloading);
    } catch (...) {
        // Removes the partial file on every failure, including an aborted download, and passes the
        // error on. The earlier cache has not been touched yet.
        file.remove();
        throw;
    }
    // Closing flushes buffered bytes before the file is read back, and lets the rename work on
    // Windows, where an open file can block it.
    file.close();
    if (!looksLikeGuide(partial)) {
        // Something else answered (a page, an error text, garbage): the
        // guide already kept stays.
        QFile::remove(partial);
        throw FormatError(QStringLiteral("The guide server did not send a guide."));
    }
    // The mark goes before the guide it describes. If a later step fails, no mark is left to vouch
    // for a file from another address. The old guide must be removed too, because QFile::rename
    // does not overwrite.
    QFile::remove(cacheSourcePath());
    QFile::remove(cachePath());
    if (!QFile::rename(partial, cachePath()))
        throw AppError(QStringLiteral("The guide cannot be stored."));
    QSaveFile source(cacheSourcePath());
    if (source.open(QIODevice::WriteOnly)) {
        source.write(sourceKey(url));
        source.commit(); // when it fails, the guide is downloaded again next time
    }
}

QCoro::Task<> EpgGuide::load(QString url, bool force)
{
    QPointer<EpgGuide> self(this);
    while (m_loading) {
        if (m_loadingUrl == url && !force)
            co_return;
        co_await qCoro(this, &EpgGuide::stateChanged);
        if (!self)
            co_return;
    }
    if (m_loaded && m_loadedUrl == url && !force)
        co_return;
    m_loading = true;
    m_loadingUrl = url;
    const int generation = m_generation;
    m_loadTicket = std::make_unique<QObject>();
    emit stateChanged();
    try {
        if (!QDir().mkpath(m_folder.isEmpty() ? dataFolder() : m_folder))
            throw AppError(QStringLiteral("The data folder cannot be created."));
        const QFileInfo cache(cachePath());
        const bool fresh =
            cache.exists() &&
            cache.lastModified().secsTo(QDateTime::currentDateTime()) < kCacheSeconds &&
            cache.size() > kMinCacheBytes && cacheCameFrom(cacheSourcePath(), url);
        if (force || !fresh)
            co_await download(url, m_loadTicket.get());
        if (generation != m_generation)
            throw AppError(QStringLiteral("The guide was let go while it loaded."));

        const std::string path = cachePath().toStdString();
        const qint64 cutoff = QDateTime::currentMSecsSinceEpoch() - kKeepBackMs;
        // The worker counts the bytes it has read; the share is shown.
        const auto bytesRead = std::make_shared<std::atomic<std::int64_t>>(0);
        const qint64 fileBytes = QFileInfo(cachePath()).size();
        QTimer watch;
        const auto showShare = [this, bytesRead, fileBytes] {
            setProgressText(readingText(bytesRead->load(), fileBytes));
        };
        QObject::connect(&watch, &QTimer::timeout, this, showShare);
        watch.start(200);
        showShare();
        QCoro::Task<std::shared_ptr<xmltv::Guide>> parsing = onWorker([path, cutoff, bytesRead] {
            return xmltv::parseXmltvFile(path, cutoff, 1 << 20, bytesRead.get());
        });
        std::shared_ptr<const xmltv::Guide> parsed = co_await std::move(parsing);
        if (generation != m_generation)
            throw AppError(QStringLiteral("The guide was let go while it loaded."));
        m_guide = std::move(parsed);
        setTitles(nullptr); // (they held the guide before: its memory goes now)
        m_loaded = !m_guide->empty();
        m_loadedUrl = url;
        markFrameLog("guide-kept-bytes", (long long)m_guide->bytes());
    } catch (...) {
        m_loading = false;
        m_loadTicket.reset();
        setProgressText({});
        emit stateChanged();
        throw;
    }
    m_loading = false;
    m_loadTicket.reset();
    setProgressText({});
    emit stateChanged();
    if (m_loaded) // (the titles of the guide before went when it came)
        indexTitles(m_guide, m_generation);
}

std::optional<QList<EpgEntry>> EpgGuide::forChannel(const std::optional<QString>& channelId,
                                                    const QDateTime& now,
                                                    const std::optional<QDateTime>& keepFrom,
                                                    int shiftMinutes) const
{
    if (!m_loaded || !m_guide || !channelId || channelId->isEmpty())
        return std::nullopt;
    const std::vector<xmltv::Row>* rows = m_guide->find(channelId->toStdString());
    if (!rows || rows->empty())
        return std::nullopt;
    const qint64 shiftMs = qint64(shiftMinutes) * 60'000;
    const auto entry = [shiftMs](const xmltv::Row& row) {
        return EpgEntry{utf8Text(row.title), utf8Text(row.description),
                        QDateTime::fromMSecsSinceEpoch(row.startMs + shiftMs),
                        QDateTime::fromMSecsSinceEpoch(row.stopMs + shiftMs)};
    };
    const qint64 fromMs = keepFrom.value_or(now).toMSecsSinceEpoch() - shiftMs;
    QList<EpgEntry> entries;
    for (const xmltv::Row& row : *rows)
        if (row.stopMs > fromMs)
            entries.append(entry(row));
    if (entries.isEmpty()) // every programme has ended: all of them
        for (const xmltv::Row& row : *rows)
            entries.append(entry(row));
    return entries;
}

} // namespace velmora
