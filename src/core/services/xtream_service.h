#pragma once

#include "catalogue_records.h"
#include "content_cache.h"
#include "core/catalogue_index/index_rows.h"
#include "core/json/json.h"
#include "core/net/http_client.h"
#include "epg_entry.h"
#include "index_progress.h"
#include "xtream_session.h"

#include <QHash>
#include <QPair>
#include <chrono>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// The client of the provider's Xtream Codes API. Every request goes through
// `call`, with the credentials of XtreamSession at the moment it starts.
class XtreamService
{
public:
    using Params = QList<QPair<QString, QString>>;

    static constexpr std::chrono::seconds kConnectTimeout{20};
    static constexpr std::chrono::seconds kReceiveTimeout{40};
    static constexpr int kMaxListItems = 100000;

    static XtreamService* instance();

    // For tests that prove the time-outs with short values.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive);

    // The decoded JSON answer of player_api.php, or none for an empty body.
    // Statuses below 500 are answers; 500 and above, no connection and
    // time-outs throw RequestError; a body that is not JSON throws FormatError.
    // `abandonWith`: its destruction aborts the request (see HttpRequest).
    QCoro::Task<std::optional<Json>> call(Params params, QPointer<QObject> abandonWith = {});

    // What the provider said of an account: whether it lets it in, and the
    // account as a session (with its status and expiry) to use once it does.
    struct AccountAnswer
    {
        bool accepted = false;
        XtreamSession account;
    };
    // Checks an account without touching the session in use: a wrong
    // password or an unreachable server leaves the signed-in account as it
    // is. A server that does not answer like a panel at all (a web page,
    // "not found") throws UserError(kNotAPanel).
    QCoro::Task<AccountAnswer> authenticate(QString host, QString username, QString password);
    static constexpr const char* kNotAPanel =
        "This address does not answer like an Xtream Codes server";

    QCoro::Task<QList<Category>> getLiveCategories();
    QCoro::Task<QList<Category>> getVodCategories();
    QCoro::Task<QList<Category>> getSeriesCategories();
    // The list kept in ContentCache for the run, fetched and kept when there is
    // none. `fetchCategories` always asks and keeps the answer.
    QCoro::Task<QList<Category>> cachedCategories(ContentKind kind);
    QCoro::Task<QList<Category>> fetchCategories(ContentKind kind);
    QCoro::Task<QList<Channel>> getLiveStreams(QString categoryId);
    // Every live channel of the account, in one call.
    QCoro::Task<QList<ListedChannel>> getAllLiveStreams();
    QCoro::Task<QList<ContentItem>> getVodStreams(QString categoryId);
    QCoro::Task<QList<ContentItem>> getSeriesList(QString categoryId);

    QCoro::Task<ContentItem> getVodDetail(QString vodId);
    QCoro::Task<SeriesDetail> getSeriesDetail(QString seriesId);

    // A channel's programmes in start order: at most 40 current and coming
    // ones, after those that ended since `keepFrom` (the start of its
    // catch-up archive; none when not given).
    QCoro::Task<QList<EpgEntry>> getShortEpg(QString streamId,
                                             QDateTime now = QDateTime::currentDateTime(),
                                             std::optional<QDateTime> keepFrom = std::nullopt,
                                             QPointer<QObject> abandonWith = {});

    // The whole-catalogue index (movies and series), kept on disk for a day,
    // in files of the account's own (see indexPath).
    static constexpr std::chrono::seconds kIndexReceiveTimeout{360};
    QCoro::Task<> ensureSearchIndex();
    // A category's titles in the provider's order, the first `limit` of them
    // when it is not negative.
    QList<ContentItem> itemsForCategory(const QString& categoryId, index::Kind kind,
                                        qsizetype limit = -1) const;
    // Drops the index from memory and stops a build under way (its download
    // is aborted): another account is signing in, or none is. The files stay,
    // each account's under its own name.
    void forgetCatalogue();
    // The same, and this account's files go too: the catalogue is built anew.
    void invalidateCatalog();
    // Downloads both lists anew. The index in use keeps serving until the
    // new one is whole; when the download fails or is cancelled it stays,
    // files and all, and the error is thrown.
    QCoro::Task<> refreshCatalog();
    // Aborts the download of the build under way (it fails as a connection
    // error); what was in use stays.
    void cancelBuild();
    bool indexReady() const { return m_indexReady; }
    bool indexBuilding() const { return m_indexBuilding; }
    const index::Rows& vodIndex() const { return m_vodIndex; }
    const index::Rows& seriesIndex() const { return m_seriesIndex; }
    // What a build under way is doing. While the series list is fetched, the
    // movies are already in vodIndex(), so a search can show them.
    IndexProgress* indexProgress() { return &m_progress; }
    // Where the index files live; empty means the data folder (tests set their own).
    void setIndexFolder(const QString& folder) { m_indexFolder = folder; }
    // The index file of `kind` for the signed-in account: "idx_vod_v2_" (or
    // "idx_series_v2_") and the account's key. A file is only ever read for
    // the account that wrote it, so no title is completed with another
    // account's server and password.
    QString indexPath(index::Kind kind) const;

    // The address of player_api.php with the session's account and `params`
    // (it holds the password: never shown or logged).
    QUrl apiUrl(const Params& params) const;
    static QUrl apiUrl(const Params& params, const XtreamSession& session);

private:
    XtreamService();
    QCoro::Task<> buildIndex(bool renew);
    QCoro::Task<> indexPanel(int generation, bool renew);
    QCoro::Task<> indexPlaylist(int generation, bool renew);
    void report(IndexProgress::Step step, qint64 bytes, qint64 total, qint64 titles);
    QCoro::Task<index::Rows> loadOrBuildIndex(QString path, QString action, index::Kind kind,
                                              index::Account account, int generation, bool renew);
    // Row positions by category id.
    static void group(QHash<QString, QList<qsizetype>>& map, const index::Rows& rows);
    QString indexFolder() const;
    // Files of an earlier version, named for no account: whose they are is
    // unknown, so they are never read.
    void removeUnkeyedIndexFiles() const;
    QCoro::Task<Json> callForList(Params params);
    QCoro::Task<QList<Category>> categories(QString action);
    QCoro::Task<QList<Json>> epgListings(Params params, QPointer<QObject> abandonWith);

    HttpClient m_client;

    index::Rows m_vodIndex, m_seriesIndex;
    QHash<QString, QList<qsizetype>> m_vodByCategory, m_seriesByCategory;
    bool m_indexReady = false;
    bool m_indexBuilding = false;
    // Raised by invalidateCatalog: a build that started before it is discarded.
    int m_indexGeneration = 0;
    int m_buildGeneration = 0; // the generation of the build under way
    // Lives as long as the build under way; destroying it aborts its download.
    std::unique_ptr<QObject> m_buildTicket;
    QString m_indexFolder;
    IndexProgress m_progress;
};

} // namespace velmora
