/*
 * Turns a parsed playlist into a catalogue that can be browsed by category, looked up by id and
 * listed as search rows. build() makes one pass over the entries: it gives each an id, keeps the
 * first entry of an id in a map per kind, and gathers episodes into shows by name. The other
 * methods then follow those maps and make their records anew on each call. Maps and groups hold
 * positions in the entry, group and show lists, so none of these may be reordered once build() has
 * filled them. Kept forms work through the same ids, so they still resolve after the playlist is
 * read again.
 */
#include "playlist_catalogue.h"

#include "core/playlist/catchup_url.h"

#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace velmora {

namespace {

constexpr std::uint64_t kIdRange = 1'000'000'000'000'000ULL; // 15 digits

// The result ends up in ids that are kept between runs, so changing a constant or the order of the
// two steps would orphan what was kept. The multiplication wraps modulo 2^64, which is defined for
// unsigned numbers.
std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : text) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed, and ids
        // would differ between platforms.
        hash ^= std::uint8_t(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

QString hashId(std::string_view text)
{
    return QString::number(fnv1a(text) % kIdRange);
}

// The empty check is needed because all_of is true for no characters. Eighteen digits is the
// longest run that fits a signed 64-bit number whatever the digits are.
bool allDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "…/live/USER/PASS/123.ts": a panel's address, whose stream id stays the
// same when the playlist is fetched again with another password.
std::optional<std::string_view> panelStreamId(std::string_view url)
{
    // Cut first, so that slashes and dots in a query or fragment are not taken for parts of the
    // path.
    const size_t query = url.find_first_of("?#");
    const std::string_view path = url.substr(0, query);
    for (const std::string_view kind : {"/live/", "/movie/", "/series/"}) {
        const size_t at = path.rfind(kind);
        if (at == std::string_view::npos)
            continue;
        const std::string_view rest = path.substr(at + kind.size());
        const size_t slash = rest.rfind('/');
        // Exactly two slashes means user, password and file: "u/p/123.ts" passes, while "p/123.ts"
        // or a deeper path is left to be hashed as a whole.
        if (slash == std::string_view::npos || std::count(rest.begin(), rest.end(), '/') != 2)
            continue;
        std::string_view file = rest.substr(slash + 1);
        // "123.ts", "123.m3u8" and a bare "123" all give "123", as a missing dot leaves the name
        // whole.
        file = file.substr(0, file.find('.'));
        if (allDigits(file))
            return file;
    }
    return std::nullopt;
}

// The whole text must be a number: "7" gives 7, while "7 days", "+7", an empty text or a number
// too large for int gives none.
std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

QString extensionOf(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    const size_t slash = url.rfind('/');
    const size_t dot = url.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        url.size() - dot > 6)
        return QStringLiteral("mp4");
    return QString::fromUtf8(url.substr(dot + 1).data(), qsizetype(url.size() - dot - 1));
}

const char* const kUngrouped = "Ungrouped";

// tvg-shift: hours, "+2", "-1" or "1.5", within a day either way.
int shiftMinutes(std::string_view hours)
{
    bool ok = false;
    const double value = QString::fromLatin1(hours.data(), qsizetype(hours.size())).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // "1.5" gives 90 and "-1" gives -60; "30" is held to 24 hours and gives 1440.
    return int(std::lround(std::clamp(value, -24.0, 24.0) * 60));
}

// The same address listed twice is one stream: the first entry holds.
void keepFirst(QHash<QString, std::uint32_t>& byId, const QString& id, std::uint32_t entry)
{
    // QHash::insert() would replace the value already there, making the last entry hold instead.
    if (!byId.contains(id))
        byId.insert(id, entry);
}

// The kind goes into the hash, so a "News" group of channels and a "News" group of movies get
// different ids. The array must stay in the order of the Slot values that index it.
QString groupId(int slot, std::string_view name)
{
    static const char* const kinds[] = {"live\n", "movie\n", "series\n"};
    return hashId(std::string(kinds[slot]).append(name));
}

// Movies and shows share this field order: id, lower-case title, title, image, stream, category
// ids. The lower-case title is written straight into the field buffer, so it has to be closed by
// hand with endField().
void addRow(index::Rows& rows, const QString& id, std::string_view title, std::string_view image,
            std::string_view stream, std::string_view category)
{
    rows.addField(id.toStdString());
    index::appendLowerCase(rows.fieldBuffer(), title);
    rows.endField();
    rows.addField(title);
    rows.addField(image);
    rows.addField(stream);
    rows.addField(category);
    rows.endRow();
}

} // namespace

// A panel's id leaves out host, account and kind, so "/live/u/p/5.ts" and "/movie/u/p/5.mkv" are
// both "5". That is why ids are looked up per slot. Other addresses are hashed whole, query
// included.
QString PlaylistCatalogue::streamId(std::string_view url)
{
    if (const std::optional<std::string_view> id = panelStreamId(url))
        return QString::fromLatin1(id->data(), qsizetype(id->size()));
    return hashId(url);
}

QString PlaylistCatalogue::text(m3u::Span span) const
{
    const std::string_view view = m_playlist.view(span);
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

std::optional<QString> PlaylistCatalogue::optionalText(m3u::Span span) const
{
    if (span.size == 0)
        return std::nullopt;
    return text(span);
}

// The address is passed apart from the entry so that a catch-up address can carry the same headers
// as the live one. With no headers it comes back unchanged, without a "|".
QString PlaylistCatalogue::address(const m3u::Entry& entry, std::string_view url) const
{
    QString out = QString::fromUtf8(url.data(), qsizetype(url.size()));
    QStringList headers;
    const auto add = [&](const char* name, m3u::Span value) {
        // The characters that separate headers are encoded inside values: "Box/1 (A&B)" becomes
        // "Box/1 (A%26B)", so the "&" does not start another header.
        if (value.size > 0)
            headers.append(QLatin1String(name) + u'=' +
                           QString::fromLatin1(QUrl::toPercentEncoding(text(value), " /:;()")));
    };
    add("User-Agent", entry.userAgent);
    add("Referer", entry.referrer);
    if (!headers.isEmpty())
        out += u'|' + headers.join(u'&');
    return out;
}

std::shared_ptr<const PlaylistCatalogue> PlaylistCatalogue::build(m3u::Playlist playlist)
{
    auto catalogue = std::make_shared<PlaylistCatalogue>();
    PlaylistCatalogue& c = *catalogue;
    // The playlist must be in its final place before any view is taken from it, because Show::name
    // keeps pointing into it for the catalogue's whole life.
    c.m_playlist = std::move(playlist);
    const std::vector<m3u::Entry>& entries = c.m_playlist.entries;
    c.m_ids.reserve(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const m3u::Entry& entry = entries[i];
        const QString id = streamId(c.m_playlist.view(entry.url));
        // Pushed for duplicates too, so that m_ids[i] always belongs to entries[i].
        c.m_ids.push_back(id);
        switch (entry.kind) {
        case m3u::Kind::Live:
            keepFirst(c.m_byId[kLive], id, i);
            c.addToGroups(kLive, i, entry);
            break;
        case m3u::Kind::Movie:
            keepFirst(c.m_byId[kMovies], id, i);
            c.addToGroups(kMovies, i, entry);
            break;
        case m3u::Kind::Series: {
            keepFirst(c.m_byId[kSeries], id, i);
            const std::string_view name = c.m_playlist.view(entry.series);
            // This is the same text that groupId() hashes for a series group, so a show and a
            // group of one name share an id. Shows are found through m_showAt and groups through
            // m_groupAt, which must stay apart.
            const QString showId = hashId(std::string("series\n").append(name));
            auto known = c.m_showAt.constFind(showId);
            if (known == c.m_showAt.cend()) {
                // The size before push_back is the index the new show is about to get, so these
                // two steps must keep their order.
                known = c.m_showAt.insert(showId, std::uint32_t(c.m_shows.size()));
                c.m_shows.push_back(Show{showId, name, {}});
                // A show takes its groups from its first episode; later episodes don't add any.
                // seriesRows() reads the same episode, which keeps rows and categories in
                // agreement.
                c.addToGroups(kSeries, *known, entry);
            }
            // A show is created just before its first episode is added, so episodes is never empty
            // and front() can be used on it elsewhere.
            c.m_shows[*known].episodes.push_back(i);
            break;
        }
        }
    }
    return catalogue;
}

// `member` is an entry's index for channels and movies, but a show's index for series. Groups are
// stored in order of first appearance, which is the order categories() returns.
void PlaylistCatalogue::addToGroups(Slot slot, std::uint32_t member, const m3u::Entry& entry)
{
    for (const std::string_view name : groupNames(entry)) {
        const QString id = groupId(slot, name);
        auto at = m_groupAt[slot].constFind(id);
        if (at == m_groupAt[slot].cend()) {
            at = m_groupAt[slot].insert(id, std::uint32_t(m_groups[slot].size()));
            m_groups[slot].push_back(
                Group{id, QString::fromUtf8(name.data(), qsizetype(name.size())), {}});
        }
        std::vector<std::uint32_t>& members = m_groups[slot][*at].members;
        // Looking at the last member is enough: one member's groups are all added in a single
        // call, so a repeat from a group named twice can only be adjacent.
        if (members.empty() || members.back() != member)
            members.push_back(member);
    }
}

std::vector<std::string_view> PlaylistCatalogue::groupNames(const m3u::Entry& entry) const
{
    std::vector<std::string_view> names = m_playlist.groupsOf(entry);
    // The list is never empty after this, so an entry without any group still appears in a
    // category.
    if (names.empty())
        names.push_back(entry.group.size > 0 ? m_playlist.view(entry.group) : kUngrouped);
    return names;
}

std::string PlaylistCatalogue::groupIds(Slot slot, const m3u::Entry& entry) const
{
    std::string ids;
    for (const std::string_view name : groupNames(entry)) {
        if (!ids.empty())
            ids += ',';
        ids += groupId(slot, name).toStdString();
    }
    return ids;
}

index::Rows PlaylistCatalogue::movieRows() const
{
    index::Rows rows;
    for (std::uint32_t i = 0; i < m_playlist.entries.size(); ++i) {
        const m3u::Entry& entry = m_playlist.entries[i];
        // Skips later entries with an id already taken. build() put every movie's id in the map,
        // so value() never falls back to its default here.
        if (entry.kind != m3u::Kind::Movie || m_byId[kMovies].value(m_ids[i]) != i)
            continue;
        addRow(rows, m_ids[i], m_playlist.view(entry.name), m_playlist.view(entry.logo),
               address(entry, m_playlist.view(entry.url)).toStdString(), groupIds(kMovies, entry));
    }
    return rows;
}

index::Rows PlaylistCatalogue::seriesRows() const
{
    index::Rows rows;
    for (const Show& show : m_shows) {
        const m3u::Entry& first = m_playlist.entries[show.episodes.front()];
        // The stream field stays empty because a show has no address of its own; its episodes do.
        addRow(rows, show.id, show.name, m_playlist.view(first.logo), "", groupIds(kSeries, first));
    }
    return rows;
}

QList<Category> PlaylistCatalogue::categories(ContentKind kind) const
{
    // Any kind other than Channel and Movie counts as series.
    const Slot slot = kind == ContentKind::Channel ? kLive
                      : kind == ContentKind::Movie ? kMovies
                                                   : kSeries;
    QList<Category> list;
    list.reserve(qsizetype(m_groups[slot].size()));
    for (const Group& group : m_groups[slot])
        list.append(Category{group.id, group.name});
    return list;
}

Channel PlaylistCatalogue::channelOf(const m3u::Entry& entry, const QString& id) const
{
    Channel channel;
    channel.id = id;
    channel.name = text(entry.name);
    channel.streamUrl = address(entry, m_playlist.view(entry.url));
    channel.logoUrl = optionalText(entry.logo);
    // Guides name their channels by the playlist's tvg-id; playlists without
    // one are matched by name.
    channel.epgChannelId = optionalText(entry.tvgId.size > 0     ? entry.tvgId
                                        : entry.tvgName.size > 0 ? entry.tvgName
                                                                 : entry.name);
    channel.guideShiftMinutes = shiftMinutes(m_playlist.view(entry.tvgShift));
    channel.tvArchive =
        m3u::makesCatchupUrl(m_playlist.view(entry.catchup), m_playlist.view(entry.catchupSource));
    // Days are read only for a channel with an archive. A missing, unreadable or negative number
    // becomes 0, and a large one is held to kMaxArchiveDays.
    if (channel.tvArchive)
        channel.archiveDays =
            std::clamp(wholeNumber(m_playlist.view(entry.catchupDays)).value_or(0), 0,
                       Channel::kMaxArchiveDays);
    return channel;
}

ContentItem PlaylistCatalogue::movieOf(const m3u::Entry& entry, const QString& id) const
{
    ContentItem item;
    item.id = id;
    item.title = text(entry.name);
    item.streamUrl = address(entry, m_playlist.view(entry.url));
    item.posterUrl = optionalText(entry.logo);
    return item;
}

ContentItem PlaylistCatalogue::showOf(const Show& show) const
{
    ContentItem item;
    item.id = show.id;
    item.title = QString::fromUtf8(show.name.data(), qsizetype(show.name.size()));
    item.posterUrl = optionalText(m_playlist.entries[show.episodes.front()].logo);
    return item;
}

QList<Channel> PlaylistCatalogue::channels(const QString& categoryId) const
{
    QList<Channel> list;
    // An empty id walks the entries themselves rather than the groups, so a channel in several
    // groups is listed once, in playlist order.
    if (categoryId.isEmpty()) {
        for (std::uint32_t i = 0; i < m_playlist.entries.size(); ++i)
            if (m_playlist.entries[i].kind == m3u::Kind::Live && m_byId[kLive].value(m_ids[i]) == i)
                list.append(channelOf(m_playlist.entries[i], m_ids[i]));
        return list;
    }
    const auto at = m_groupAt[kLive].constFind(categoryId);
    if (at == m_groupAt[kLive].cend())
        return list;
    for (const std::uint32_t i : m_groups[kLive][*at].members)
        list.append(channelOf(m_playlist.entries[i], m_ids[i]));
    return list;
}

QList<ListedChannel> PlaylistCatalogue::allChannels() const
{
    // Each channel once, under its first group, numbered as live TV numbers
    // that group's rows.
    QList<ListedChannel> list;
    std::vector<bool> listed(m_playlist.entries.size());
    for (const Group& group : m_groups[kLive]) {
        int number = 0;
        for (const std::uint32_t i : group.members) {
            // Counted before the skip, so the number stays the channel's position in
            // channels(group.id). If B of A, B, C was listed under an earlier group, C is still
            // number 3.
            ++number;
            if (listed[i] || m_byId[kLive].value(m_ids[i]) != i)
                continue;
            listed[i] = true;
            list.append(
                ListedChannel{channelOf(m_playlist.entries[i], m_ids[i]), group.id, number});
        }
    }
    return list;
}

// An empty id has no special meaning here, unlike in channels(): it matches no group and gives an
// empty list.
QList<ContentItem> PlaylistCatalogue::movies(const QString& categoryId) const
{
    QList<ContentItem> list;
    const auto at = m_groupAt[kMovies].constFind(categoryId);
    if (at == m_groupAt[kMovies].cend())
        return list;
    for (const std::uint32_t i : m_groups[kMovies][*at].members)
        list.append(movieOf(m_playlist.entries[i], m_ids[i]));
    return list;
}

QList<ContentItem> PlaylistCatalogue::series(const QString& categoryId) const
{
    QList<ContentItem> list;
    const auto at = m_groupAt[kSeries].constFind(categoryId);
    if (at == m_groupAt[kSeries].cend())
        return list;
    // These members index m_shows, not the playlist's entries.
    for (const std::uint32_t show : m_groups[kSeries][*at].members)
        list.append(showOf(m_shows[show]));
    return list;
}

// The pointer leads into the playlist's own entries and lives as long as the catalogue. For
// kSeries the id is an episode's; shows are found through m_showAt.
const m3u::Entry* PlaylistCatalogue::entry(Slot slot, const QString& id) const
{
    const auto at = m_byId[slot].constFind(id);
    return at == m_byId[slot].cend() ? nullptr : &m_playlist.entries[*at];
}

std::optional<ContentItem> PlaylistCatalogue::movie(const QString& id) const
{
    const m3u::Entry* found = entry(kMovies, id);
    if (!found)
        return std::nullopt;
    return movieOf(*found, id);
}

std::optional<SeriesDetail> PlaylistCatalogue::seriesDetail(const QString& id) const
{
    const auto at = m_showAt.constFind(id);
    if (at == m_showAt.cend())
        return std::nullopt;
    const Show& show = m_shows[*at];
    const ContentItem item = showOf(show);
    SeriesDetail detail;
    detail.seriesId = id;
    detail.title = item.title;
    detail.posterUrl = item.posterUrl;
    // Sorted as a copy, since the show's own list has to keep playlist order: its first episode
    // supplies the poster and groups.
    std::vector<std::uint32_t> episodes = show.episodes;
    const auto seasonOf = [this](std::uint32_t i) {
        return std::max(m_playlist.entries[i].season, 0);
    };
    // Stable, so episodes with equal numbers, such as those without any, stay in playlist order.
    // Negative seasons count as 0.
    std::stable_sort(episodes.begin(), episodes.end(), [&](std::uint32_t a, std::uint32_t b) {
        const m3u::Entry& x = m_playlist.entries[a];
        const m3u::Entry& y = m_playlist.entries[b];
        return std::pair(seasonOf(a), x.episode) < std::pair(seasonOf(b), y.episode);
    });
    for (const std::uint32_t i : episodes) {
        const m3u::Entry& e = m_playlist.entries[i];
        // Sorting has brought each season together, so comparing with the last one is enough.
        // S1E2, S2E1, S1E1 become season 1 with E1 and E2, then season 2 with E1.
        if (detail.seasons.isEmpty() || detail.seasons.last().number != seasonOf(i))
            detail.seasons.append(SeasonDetail{seasonOf(i), {}});
        Episode episode;
        episode.id = m_ids[i];
        episode.episodeNum = std::max(e.episode, 0);
        episode.title = text(e.name);
        episode.streamUrl = address(e, m_playlist.view(e.url));
        episode.imageUrl = optionalText(e.logo);
        detail.seasons.last().episodes.append(std::move(episode));
    }
    detail.seasonCount = int(detail.seasons.size());
    return detail;
}

QString PlaylistCatalogue::urlOf(Slot slot, const QString& id) const
{
    const m3u::Entry* found = entry(slot, id);
    return found ? address(*found, m_playlist.view(found->url)) : QString();
}

QString PlaylistCatalogue::liveUrl(const QString& channelId) const
{
    return urlOf(kLive, channelId);
}

QString PlaylistCatalogue::movieUrl(const QString& movieId) const
{
    return urlOf(kMovies, movieId);
}

QString PlaylistCatalogue::episodeUrl(const QString& episodeId) const
{
    return urlOf(kSeries, episodeId);
}

QString PlaylistCatalogue::catchupUrl(const QString& channelId, const QDateTime& start, int minutes,
                                      const QDateTime& now) const
{
    const m3u::Entry* found = entry(kLive, channelId);
    if (!found)
        return {};
    // The times are in seconds since the epoch; 90 minutes put the end 5400 seconds after the
    // start. Widening before the multiplication keeps a large count from overflowing int.
    const m3u::CatchupTimes times{start.toSecsSinceEpoch(),
                                  start.toSecsSinceEpoch() + qint64(minutes) * 60,
                                  now.toSecsSinceEpoch()};
    const std::string url =
        m3u::catchupUrl(m_playlist.view(found->catchup), m_playlist.view(found->catchupSource),
                        m_playlist.view(found->url), times);
    return url.empty() ? QString() : address(*found, url);
}

std::optional<QString> PlaylistCatalogue::keptForm(const QString& url) const
{
    // Without a "|" indexOf() gives -1, and left(-1) returns the whole address.
    const QString bare = url.left(url.indexOf(u'|'));
    const std::string text = bare.toStdString();
    const QString id = streamId(text);
    static const char* const kinds[] = {"live/", "movie/", "series/"};
    for (const Slot slot : {kLive, kMovies, kSeries}) {
        const m3u::Entry* found = entry(slot, id);
        if (found && m_playlist.view(found->url) == text)
            return QLatin1String(kinds[slot]) + id + u'.' +
                   (slot == kLive ? QStringLiteral("ts") : extensionOf(text));
    }
    return std::nullopt;
}

QString PlaylistCatalogue::fromKept(const QString& kept) const
{
    const qsizetype slash = kept.indexOf(u'/');
    if (slash < 0)
        return {};
    const QStringView kind = QStringView(kept).left(slash);
    QString id = kept.mid(slash + 1);
    // The extension plays no part in the lookup: "movie/5.mkv" gives id "5", and the address
    // returned is the one the current playlist holds, with its current account and headers.
    id = id.left(id.indexOf(u'.'));
    if (kind == u"live")
        return liveUrl(id);
    if (kind == u"movie")
        return movieUrl(id);
    if (kind == u"series")
        return episodeUrl(id);
    return {};
}

QStringList PlaylistCatalogue::guideUrls() const
{
    QStringList urls;
    for (const std::string& url : m_playlist.guideUrls)
        urls.append(QString::fromStdString(url));
    return urls;
}

} // namespace velmora
