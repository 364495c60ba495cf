#pragma once

#include "catalogue_records.h"
#include "content_kind.h"
#include "core/catalogue_index/index_rows.h"
#include "core/playlist/m3u_parse.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// A playlist read as a provider's catalogue: its groups as categories of
// channels, movies and series, episodes gathered into series by their names,
// and the addresses and catch-up rules of every stream. An address carries
// the headers its stream wants as the playlists write them, after a "|"
// ("…/1.ts|User-Agent=Box&Referer=…"): the player sends them. Ids stay
// the same from one reading of the playlist to the next (favourites, locks
// and progress keep them): a panel's own stream id where the address is a
// panel's, else a number made from the address (a series: from its name; a
// group: from its name).
class PlaylistCatalogue
{
public:
    // Made on a worker from the playlist it takes.
    static std::shared_ptr<const PlaylistCatalogue> build(m3u::Playlist playlist);

    QList<Category> categories(ContentKind kind) const;
    // A category's channels; every channel for an empty id.
    QList<Channel> channels(const QString& categoryId) const;
    QList<ListedChannel> allChannels() const;
    QList<ContentItem> movies(const QString& categoryId) const;
    QList<ContentItem> series(const QString& categoryId) const;
    std::optional<ContentItem> movie(const QString& id) const;
    std::optional<SeriesDetail> seriesDetail(const QString& id) const;

    // The search index's rows, in the playlist's order (kept in memory only:
    // the addresses may hold the account). Made on each call, on a worker.
    index::Rows movieRows() const;
    index::Rows seriesRows() const;

    // Addresses by id; empty for an id the playlist does not hold.
    QString liveUrl(const QString& channelId) const;
    QString movieUrl(const QString& movieId) const;
    QString episodeUrl(const QString& episodeId) const;
    // The archive address of a channel's programme; empty without catch-up.
    QString catchupUrl(const QString& channelId, const QDateTime& start, int minutes,
                       const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // A stream address as kept on disk: "live/ID.ts", "movie/ID.mkv" or
    // "series/ID.mp4", as for a panel's account; none for an address the
    // playlist does not hold. fromKept() gives the address back.
    std::optional<QString> keptForm(const QString& url) const;
    QString fromKept(const QString& kept) const;

    QStringList guideUrls() const;
    // Channels, movies or series (not episodes) it holds, each once.
    size_t count(ContentKind kind) const
    {
        return kind == ContentKind::Channel ? size_t(m_byId[kLive].size())
               : kind == ContentKind::Movie ? size_t(m_byId[kMovies].size())
                                            : m_shows.size();
    }
    size_t skipped() const { return m_playlist.skipped; }

    // The id of the stream at `url` (see above).
    static QString streamId(std::string_view url);

private:
    struct Group
    {
        QString id;
        QString name;
        std::vector<std::uint32_t> members; // entries, or shows for series
    };
    struct Show
    {
        QString id;
        std::string_view name;
        std::vector<std::uint32_t> episodes; // in the playlist's order
    };
    enum Slot { kLive, kMovies, kSeries, kSlots };

    const m3u::Entry* entry(Slot slot, const QString& id) const;
    // The stream's address with its headers; empty for an id not held.
    QString urlOf(Slot slot, const QString& id) const;
    Channel channelOf(const m3u::Entry& entry, const QString& id) const;
    ContentItem movieOf(const m3u::Entry& entry, const QString& id) const;
    ContentItem showOf(const Show& show) const;
    QString text(m3u::Span span) const;
    // The entry's address with the headers it wants.
    QString address(const m3u::Entry& entry, std::string_view url) const;
    std::optional<QString> optionalText(m3u::Span span) const;
    void addToGroups(Slot slot, std::uint32_t member, const m3u::Entry& entry);
    // Every group id of the entry, as the index's rows list them ("12,14").
    std::string groupIds(Slot slot, const m3u::Entry& entry) const;
    std::vector<std::string_view> groupNames(const m3u::Entry& entry) const;

    m3u::Playlist m_playlist;
    std::vector<Group> m_groups[kSlots];
    QHash<QString, std::uint32_t> m_groupAt[kSlots]; // group id → index
    // Stream id → entry (live, movies, episodes in kSeries); a show's id →
    // its index in m_shows.
    QHash<QString, std::uint32_t> m_byId[kSlots];
    QHash<QString, std::uint32_t> m_showAt;
    std::vector<Show> m_shows;
    std::vector<QString> m_ids; // every entry's stream id
};

} // namespace velmora
