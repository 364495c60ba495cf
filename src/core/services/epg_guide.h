#pragma once

#include "catalogue_records.h"
#include "core/net/http_client.h"
#include "epg_entry.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace velmora {

namespace xmltv {
class Guide;
class TitleIndex;
} // namespace xmltv

// The provider's XMLTV guide: downloaded to epg.xml in the data folder (kept
// 12 hours), parsed on a background worker, asked per channel by live TV.
class EpgGuide : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)

public:
    static constexpr std::chrono::seconds kReceiveTimeout{300};
    // The largest guide file taken, as downloaded (compressed or not).
    static constexpr qint64 kMaxGuideBytes = 1024LL * 1024 * 1024;
    static constexpr qint64 kCacheSeconds = 12 * 3600;
    static constexpr qint64 kMinCacheBytes = 1024;
    // Ended programmes are kept as far back as a catch-up archive can reach.
    static constexpr qint64 kKeepBackMs = qint64(Channel::kMaxArchiveDays) * 24 * 3600 * 1000;

    static EpgGuide* instance();
    // `folder`: where epg.xml lives; empty means the data folder.
    explicit EpgGuide(QString folder, QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    std::optional<QString> loadedUrl() const { return m_loadedUrl; }

    // What a load is doing, for a person waiting on it: "Downloading the
    // guide… 12.4 of 40.0 MB", then "Reading the guide… 40%"; "" when idle.
    QString progressText() const { return m_progressText; }
    static QString downloadText(qint64 received, qint64 total);
    static QString readingText(qint64 read, qint64 total);

    // Loads the guide; never fails towards the caller. A call for the
    // address being loaded is dropped; another address waits for that load
    // to end and then loads.
    QCoro::Task<> loadFromUrl(QString url, bool force = false);
    // Downloads again whatever the cache says; fails towards the caller when
    // its own load fails. Asked for while another load runs, it waits for it
    // and then downloads.
    QCoro::Task<> refresh(QString url);
    // Drops the guide in memory and aborts a load under way: the account it
    // belongs to signed out or another signed in. The file stays, marked
    // with its address, and serves only that address again.
    void forget();

    // The channel's programmes that end after `keepFrom` (the start of its
    // catch-up archive; `now` when not given), all of them when every one
    // ended before; none when the guide does not know the channel. Their
    // times are moved by `shiftMinutes` (see Channel::guideShiftMinutes).
    std::optional<QList<EpgEntry>>
    forChannel(const std::optional<QString>& channelId,
               const QDateTime& now = QDateTime::currentDateTime(),
               const std::optional<QDateTime>& keepFrom = std::nullopt, int shiftMinutes = 0) const;

    // The guide's titles, for searching what is on: built in the background
    // once a guide has loaded (titlesChanged tells), null before and after
    // forget(). It holds the guide it was built from.
    std::shared_ptr<const xmltv::TitleIndex> titleIndex() const { return m_titles; }

    void setReceiveTimeout(std::chrono::milliseconds timeout);
    QString cachePath() const;
    // Beside the cache: which address it came from, as a hash (a guide's
    // address may hold the account's password). A cache from another
    // address is never used for this one.
    QString cacheSourcePath() const { return cachePath() + QStringLiteral(".source"); }
    static QByteArray sourceKey(const QString& url);

signals:
    void stateChanged();
    void progressChanged();
    void titlesChanged();

private:
    QCoro::Task<> load(QString url, bool force);
    QCoro::Task<> download(const QString& url, QPointer<QObject> abandonWith);
    void setProgressText(const QString& text);
    QCoro::Task<> indexTitles(std::shared_ptr<const xmltv::Guide> guide, int generation);
    void setTitles(std::shared_ptr<const xmltv::TitleIndex> titles);

    QString m_folder;
    HttpClient m_client;
    // As parsed: a channel's programmes become entries only when asked for,
    // so a large guide costs the interface thread nothing when it arrives.
    std::shared_ptr<const xmltv::Guide> m_guide;
    std::shared_ptr<const xmltv::TitleIndex> m_titles;
    bool m_loaded = false;
    bool m_loading = false;
    QString m_loadingUrl;
    std::optional<QString> m_loadedUrl;
    int m_generation = 0; // raised by forget(): a load begun before it keeps nothing
    // Lives as long as the load under way; destroying it aborts the download.
    std::unique_ptr<QObject> m_loadTicket;
    QString m_progressText;
};

} // namespace velmora
