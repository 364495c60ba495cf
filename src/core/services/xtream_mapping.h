#pragma once

#include "catalogue_records.h"
#include "core/json/json.h"
#include "epg_entry.h"
#include "xtream_session.h"

#include <QMap>
#include <algorithm>
#include <limits>
#include <optional>

namespace velmora::xtream {

// How the provider's loosely typed answers become records. Every field has a
// fallback; only a missing object or id where one is required throws
// FormatError, and a detail of a title the panel does not have NotFoundError.

// What the mappings on this thread had to read the tolerant way while one of
// these lives ("rating 0 read as no rating" → how often), for the provider
// check. Without one, nothing is noted.
class ReadingNotes
{
public:
    ReadingNotes();
    ~ReadingNotes();
    ReadingNotes(const ReadingNotes&) = delete;
    ReadingNotes& operator=(const ReadingNotes&) = delete;

    void add(const QString& what);
    const QMap<QString, int>& counts() const { return m_counts; }

private:
    ReadingNotes* m_outer;
    QMap<QString, int> m_counts;
};

// What the account check says about the account.
struct AccountFacts
{
    bool signedIn = false; // "auth" is the number 1 and the status lets the account in
    QString status;
    std::optional<QDateTime> expiresAt;
    std::optional<int> maxConnections;
    std::optional<int> activeConnections;
    bool isTrial = false;
};
// None when the answer carries no "user_info" object.
std::optional<AccountFacts> accountOf(const Json& answer);

Category categoryItem(const Json& element);
Channel liveItem(const Json& element, const XtreamSession& session);
ContentItem vodItem(const Json& element, const XtreamSession& session);
ContentItem seriesItem(const Json& element);

ContentItem vodDetail(const Json& answer, const QString& vodId, const XtreamSession& session);
SeriesDetail seriesDetail(const Json& answer, const QString& seriesId,
                          const XtreamSession& session);

EpgEntry epgListing(const Json& listing);

// The list of a list action: none (an empty answer) is an empty list;
// anything but a list throws FormatError.
Json listAnswer(std::optional<Json>&& answer);

constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();
// Maps the elements of a list answer, the first `limit` of them, in order.
template <typename Mapper> auto mapList(const Json& list, size_t limit, Mapper map)
{
    const size_t count = std::min(list.size(), limit);
    QList<decltype(map(list[0]))> result;
    result.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        result.append(map(list[i]));
    return result;
}

// The "epg_listings" of a guide answer: none when the answer has none;
// FormatError when they are not a list.
QList<Json> epgListingsOf(const std::optional<Json>& answer);
// A channel's row of programmes from its listings, in order of start: the
// one on at `now` and up to 40 after it, keeping those since `keepFrom`.
QList<EpgEntry> programmesOf(const QList<Json>& listings, const QDateTime& now,
                             const QDateTime& keepFrom);

// The categories a list element belongs to: "category_id" first, then those of
// "category_ids" (a list of numbers or texts, or one text "12,14"), each once.
QStringList categoryIdsOf(const Json& element);

// A Base64 text decoded to UTF-8 text, or the text itself when it is not both.
QString b64(const Json& value);
// Seconds since the epoch as a local date-time; 1970 when the text is not a
// number. Throws FormatError beyond the range of a date-time.
QDateTime ts(const Json& value);

// Genres from "Drama, Crime / Thriller": split at "," and "/", pieces trimmed.
std::optional<QStringList> genresOf(const QString& text);
// The year from a release date written "2019-05-12".
std::optional<int> yearOf(const QString& text);

} // namespace velmora::xtream
