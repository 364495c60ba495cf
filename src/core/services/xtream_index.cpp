// The whole-catalogue index of XtreamService: downloaded once, reduced to
// six-text rows on a background worker, kept on disk for a day.
#include "core/net/errors.h"
#include "core/version.h"
#include "data_folder.h"
#include "on_worker.h"
#include "playlist_catalogue.h"
#include "playlist_service.h"
#include "xtream_service.h"
#include "xtream_session.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrlQuery>

namespace velmora {

namespace {

constexpr qint64 kFreshMs = 24LL * 3600 * 1000;
constexpr qint64 kMinFileBytes = 100;

bool acceptAnswer(int status)
{
    return status >= 100 && status <= 499;
}

} // namespace

QString XtreamService::indexFolder() const
{
    return m_indexFolder.isEmpty() ? dataFolder() : m_indexFolder;
}

QString XtreamService::indexPath(index::Kind kind) const
{
    const QString name = kind == index::Kind::Movies ? QStringLiteral("idx_vod_v2_")
                                                     : QStringLiteral("idx_series_v2_");
    return indexFolder() + u'/' + name + XtreamSession::instance()->accountKey() +
           QStringLiteral(".json");
}

void XtreamService::removeUnkeyedIndexFiles() const
{
    for (const char* file : {"idx_vod_v2.json", "idx_series_v2.json"})
        QFile::remove(indexFolder() + u'/' + QLatin1String(file));
}

QCoro::Task<> XtreamService::ensureSearchIndex()
{
    return buildIndex(false);
}

QCoro::Task<> XtreamService::buildIndex(bool renew)
{
    while (m_indexBuilding) {
        // Join the build under way; its outcome is not ours to report. A
        // build of a catalogue let go since (another account) is thrown
        // away: once it has stopped, a fresh one starts. A renewal waits for
        // any build, then downloads anew.
        const int joined = m_buildGeneration;
        while (m_indexBuilding)
            co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        if (joined == m_indexGeneration && !renew)
            co_return;
    }
    if (m_indexReady && !renew)
        co_return;
    m_indexBuilding = true;
    const int generation = m_indexGeneration;
    m_buildGeneration = generation;
    const XtreamSession* session = XtreamSession::instance();
    bool failed = false;
    std::exception_ptr failure;
    try {
        if (!session->baseUrl || !session->username || !session->password)
            throw RequestError(RequestError::Kind::Connection,
                               QStringLiteral("Not signed in to a provider."));
        if (session->isPlaylist()) {
            QCoro::Task<> indexing = indexPlaylist(generation, renew);
            co_await std::move(indexing);
        } else {
            QCoro::Task<> indexing = indexPanel(generation, renew);
            co_await std::move(indexing);
        }
        group(m_vodByCategory, m_vodIndex);
        group(m_seriesByCategory, m_seriesIndex);
        m_indexReady = true;
    } catch (...) {
        failed = true;
        failure = std::current_exception();
    }
    m_indexBuilding = false;
    m_buildTicket.reset();
    m_progress.set({});
    // A build let go (another account signed in, or none) failed for no
    // one: it ends as the discarded build it is. A renewal tells its caller.
    if (failed && (generation == m_indexGeneration || renew))
        std::rethrow_exception(failure);
}

// A panel's lists, downloaded and reduced to rows, or read back from this
// account's files while they are fresh.
QCoro::Task<> XtreamService::indexPanel(int generation, bool renew)
{
    const XtreamSession* session = XtreamSession::instance();
    if (!QDir().mkpath(indexFolder()))
        throw AppError(QStringLiteral("The data folder cannot be created."));
    removeUnkeyedIndexFiles();
    const index::Account account{session->baseUrl->toStdString(), session->username->toStdString(),
                                 session->password->toStdString()};
    m_buildTicket = std::make_unique<QObject>();
    QCoro::Task<index::Rows> movies =
        loadOrBuildIndex(indexPath(index::Kind::Movies), QStringLiteral("get_vod_streams"),
                         index::Kind::Movies, account, generation, renew);
    index::Rows vod = co_await std::move(movies);
    // A first build shows the movies while the series come; a renewal
    // keeps the working catalogue whole until the new one is.
    if (generation == m_indexGeneration && !renew)
        m_vodIndex = std::move(vod);
    QCoro::Task<index::Rows> shows =
        loadOrBuildIndex(indexPath(index::Kind::Series), QStringLiteral("get_series"),
                         index::Kind::Series, account, generation, renew);
    index::Rows series = co_await std::move(shows);
    // Let go while this build ran: its result never becomes the index.
    if (generation != m_indexGeneration)
        throw AppError(QStringLiteral("The catalogue was let go while it was built."));
    if (renew)
        m_vodIndex = std::move(vod);
    m_seriesIndex = std::move(series);
}

// A playlist's titles are in memory already: the index is made from them,
// never kept on disk. A renewal reads the playlist again first; the one in
// use serves on until the new one is whole.
QCoro::Task<> XtreamService::indexPlaylist(int generation, bool renew)
{
    XtreamSession* session = XtreamSession::instance();
    std::shared_ptr<const PlaylistCatalogue> listed = session->playlist;
    if (renew) {
        m_buildTicket = std::make_unique<QObject>();
        report(IndexProgress::Step::Downloading, 0, -1, 0);
        QCoro::Task<std::shared_ptr<const PlaylistCatalogue>> loading =
            PlaylistService::instance()->load(*session->baseUrl, m_buildTicket.get());
        listed = co_await std::move(loading);
    }
    report(IndexProgress::Step::Building, 0, -1, 0);
    QCoro::Task<std::shared_ptr<std::pair<index::Rows, index::Rows>>> building =
        onWorker([listed] { return std::pair(listed->movieRows(), listed->seriesRows()); });
    const auto rows = co_await std::move(building);
    if (generation != m_indexGeneration)
        throw AppError(QStringLiteral("The catalogue was let go while it was built."));
    session->playlist = listed;
    m_vodIndex = std::move(rows->first);
    m_seriesIndex = std::move(rows->second);
}

void XtreamService::report(IndexProgress::Step step, qint64 bytes, qint64 total, qint64 titles)
{
    m_progress.set({step, index::Kind::Movies, bytes, total, titles, 0});
}

QCoro::Task<index::Rows> XtreamService::loadOrBuildIndex(QString path, QString action,
                                                         index::Kind kind, index::Account account,
                                                         int generation, bool renew)
{
    if (generation != m_indexGeneration) // forgotten while the list before this one came
        co_return index::Rows();
    if (!m_buildTicket)
        throw RequestError(RequestError::Kind::Connection,
                           QStringLiteral("The download was cancelled."));
    const QFileInfo info(path);
    // The titles of the lists done before this one in the same build.
    const qint64 titlesDone = kind == index::Kind::Series ? qint64(m_vodIndex.size()) : 0;
    const auto report = [this, kind, titlesDone](IndexProgress::Step step, qint64 bytes,
                                                 qint64 total, qint64 titles) {
        m_progress.set({step, kind, bytes, total, titles, titlesDone});
    };
    const bool fresh = !renew && info.exists() && info.size() > kMinFileBytes &&
                       info.lastModified().msecsTo(QDateTime::currentDateTime()) < kFreshMs;
    if (fresh) {
        report(IndexProgress::Step::Reading, 0, info.size(), 0);
        const std::string file8 = path.toStdString();
        QCoro::Task<std::shared_ptr<std::optional<index::Rows>>> reading =
            onWorker([file8, account] { return index::readIndexFile(file8, account); });
        const std::shared_ptr<std::optional<index::Rows>> rows = co_await std::move(reading);
        if (*rows)
            co_return std::move(**rows);
    }

    QUrlQuery query;
    const auto add = [&query](const QString& key, const QString& value) {
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("username", QString::fromStdString(account.user));
    add("password", QString::fromStdString(account.pass));
    add("action", action);
    QUrl url(QString::fromStdString(account.base) + QStringLiteral("/player_api.php"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    HttpClient client(HttpClient::Options{kConnectTimeout,
                                          kIndexReceiveTimeout,
                                          {{"User-Agent", kUserAgent}},
                                          acceptAnswer,
                                          HttpClient::kDefaultMaxBodyBytes,
                                          QStringLiteral("provider")});
    report(IndexProgress::Step::Downloading, 0, -1, 0);
    HttpRequest request{"GET", url, {}, {}, {}, {}, {}};
    request.abandonWith = m_buildTicket.get();
    request.onProgress = [report](qint64 received, qint64 total) {
        report(IndexProgress::Step::Downloading, received, total, 0);
    };
    QCoro::Task<HttpResponse> downloading = client.send(std::move(request));
    HttpResponse response = co_await std::move(downloading);

    // Decoding and row building happen on a worker, on plain data only; how
    // far it has got is looked at from here while it runs.
    const qint64 answerSize = response.body.size();
    const auto progress = std::make_shared<index::BuildProgress>();
    report(IndexProgress::Step::Building, 0, answerSize, 0);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&report, progress, answerSize] {
        report(IndexProgress::Step::Building, qint64(progress->bytes.load()), answerSize,
               qint64(progress->rows.load()));
    });
    watch.start(100);
    QCoro::Task<std::shared_ptr<index::Rows>> building =
        onWorker([body = std::move(response.body), kind, account, progress] {
            return index::buildRows(std::string_view(body.constData(), size_t(body.size())), kind,
                                    account, progress.get());
        });
    const std::shared_ptr<index::Rows> rows = co_await std::move(building);
    watch.stop();
    report(IndexProgress::Step::Building, answerSize, answerSize, qint64(rows->size()));
    if (generation == m_indexGeneration) {
        // Tens of MB: written on the worker, beside the file, and put in place
        // only if the catalogue was not invalidated meanwhile. A failed write
        // is not an error: the index is built again next time.
        const std::string part = (path + QStringLiteral(".part")).toStdString();
        QCoro::Task<std::shared_ptr<bool>> writing =
            onWorker([rows, part, account] { return index::writeIndexFile(part, *rows, account); });
        const std::shared_ptr<bool> written = co_await std::move(writing);
        const QString partPath = QString::fromStdString(part);
        if (*written && generation == m_indexGeneration) {
            QFile::remove(path);
            QFile::rename(partPath, path);
        } else {
            QFile::remove(partPath);
        }
    }
    co_return std::move(*rows);
}

void XtreamService::group(QHash<QString, QList<qsizetype>>& map, const index::Rows& rows)
{
    map.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const index::RowView row = rows[i];
        if (row.size() < 6)
            continue;
        // A title in several categories lists them all: "12,14".
        const QString categories = utf8Text(row[5]);
        if (!categories.contains(u','))
            map[categories].append(qsizetype(i));
        else
            for (const QString& category : categories.split(u','))
                map[category].append(qsizetype(i));
    }
}

QList<ContentItem> XtreamService::itemsForCategory(const QString& categoryId, index::Kind kind,
                                                   qsizetype limit) const
{
    const bool movies = kind == index::Kind::Movies;
    const auto& map = movies ? m_vodByCategory : m_seriesByCategory;
    const index::Rows& rows = movies ? m_vodIndex : m_seriesIndex;
    const QList<qsizetype> members = map.value(categoryId);
    const qsizetype count = limit < 0 ? members.size() : std::min(limit, members.size());
    QList<ContentItem> items;
    items.reserve(count);
    for (qsizetype n = 0; n < count; ++n) {
        const index::RowView row = rows[size_t(members[n])];
        ContentItem item;
        item.id = utf8Text(row[0]);
        item.title = utf8Text(row[2]);
        item.streamUrl = QString::fromStdString(row.streamUrl());
        if (!row[3].empty())
            item.posterUrl = utf8Text(row[3]);
        items.append(item);
    }
    return items;
}

void XtreamService::forgetCatalogue()
{
    ++m_indexGeneration;
    m_buildTicket.reset();
    m_vodByCategory.clear();
    m_seriesByCategory.clear();
    m_vodIndex.clear();
    m_seriesIndex.clear();
    m_indexReady = false;
}

void XtreamService::invalidateCatalog()
{
    forgetCatalogue();
    if (XtreamSession::instance()->accountKey().isEmpty())
        return;
    for (const index::Kind kind : {index::Kind::Movies, index::Kind::Series}) {
        const QString path = indexPath(kind);
        if (QFile::exists(path) && !QFile::remove(path))
            return;
    }
}

QCoro::Task<> XtreamService::refreshCatalog()
{
    return buildIndex(true);
}

void XtreamService::cancelBuild()
{
    m_buildTicket.reset();
}

} // namespace velmora
