/*
 * Turns the provider's JSON answers into the program's own records: account facts, categories,
 * channels, movies, series with their seasons, and programme entries. The functions fetch nothing;
 * an XtreamSession is passed in only to build stream addresses. Small readers at the top absorb
 * the differences between panels, and the item and detail functions are put together from them. A
 * tolerated oddity is reported through note() to the ReadingNotes object alive on the thread,
 * while a shape that cannot be read ends in a FormatError and an unknown movie or series in a
 * NotFoundError.
 */
#include "xtream_mapping.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <map>

namespace velmora::xtream {

namespace {

// Lives as long as the program, so that objectAt can return a reference even when the answer holds
// nothing under the key.
const Json kEmptyObject = Json::object();

// The innermost living ReadingNotes of this thread, or null. Being per thread, it keeps answers
// read on different threads from mixing their notes.
thread_local ReadingNotes* t_notes = nullptr;

// Readers call this without knowing whether anyone collects; with no ReadingNotes alive the remark
// is dropped.
void note(const QString& what)
{
    if (t_notes)
        t_notes->add(what);
}

// The object under `key`: empty when the answer is not an object or the key
// is absent or null; a FormatError when it is something else. An empty list
// counts as an empty object: panels written in PHP encode an empty map as [].
const Json& objectAt(const Json& answer, const char* key)
{
    // The returned reference points into the answer or at kEmptyObject, so the answer must outlive
    // every use of it.
    if (!has(answer, key))
        return kEmptyObject;
    const Json& value = answer.at(key);
    if (value.is_array() && value.empty()) {
        note(QStringLiteral("\"%1\" sent as an empty list").arg(QLatin1String(key)));
        return kEmptyObject;
    }
    if (!value.is_object())
        throw FormatError(QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key)));
    return value;
}

// Panels write 0 where their metadata source had no rating.
std::optional<double> ratingOf(const Json& object)
{
    if (!has(object, "rating"))
        return std::nullopt;
    // Going through the text form lets a rating sent as 7.5 and one sent as "7.5" take the same
    // path.
    const auto rating = parseDecimal(textForm(object.at("rating")));
    if (rating && *rating == 0) {
        note(QStringLiteral("rating 0 read as no rating"));
        return std::nullopt;
    }
    return rating;
}

// A list of addresses (the first counts), or on some panels one address as text.
std::optional<QString> firstBackdrop(const Json& object)
{
    if (!has(object, "backdrop_path"))
        return std::nullopt;
    const Json& paths = object.at("backdrop_path");
    // An empty text passes this test by and fails the list test below, so it ends as no backdrop.
    if (paths.is_string() && !paths.get_ref<const std::string&>().empty()) {
        note(QStringLiteral("\"backdrop_path\" sent as text"));
        return textForm(paths);
    }
    if (!paths.is_array() || paths.empty() || paths.front().is_null())
        return std::nullopt;
    return textForm(paths.front());
}

// The first of the spellings that is present.
QString firstOf(const Json& object, std::initializer_list<const char*> keys)
{
    // Only spellings after the first are noted, so callers put the expected one in front.
    // vodDetail and seriesDetail order the same three keys differently for that reason.
    bool first = true;
    for (const char* key : keys) {
        if (has(object, key)) {
            if (!first)
                note(QStringLiteral("release date spelled \"%1\"").arg(QLatin1String(key)));
            return textOf(object, key);
        }
        first = false;
    }
    return {};
}

// "01:45:10" or "45:10" as whole minutes.
std::optional<qint64> clockMinutes(const QString& text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    // Each part shifts the sum one place in base 60: "01:45:10" runs 1, 105, 6310 seconds and
    // gives 105 minutes; "45:10" gives 2710 seconds and 45 minutes.
    qint64 seconds = 0;
    for (const QString& part : parts) {
        const auto value = parseInteger(part);
        // Parts above 59 are accepted, so "90:00" is 90 minutes. The upper bound keeps the sum
        // near 3.7 billion at most, far inside 64 bits.
        if (!value || *value < 0 || *value > 1'000'000)
            return std::nullopt;
        seconds = seconds * 60 + *value;
    }
    return seconds / 60;
}

// A value that does not fit becomes none instead of wrapping round to a wrong number.
std::optional<int> toInt(std::optional<qint64> value)
{
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// The running time in minutes. Panels fill "episode_run_time" only when their
// metadata source had one, and send 0 otherwise; the file's own length in
// "duration_secs" (and as a clock in "duration") is always there.
std::optional<int> runningMinutes(const Json& info)
{
    // The sources are tried in order of preference, and the first with a value above zero decides.
    // A missing field reads as empty text, gives no number and moves on to the next.
    const auto minutes = parseInteger(textOf(info, "episode_run_time"));
    if (minutes && *minutes > 0)
        return toInt(*minutes);
    const auto seconds = parseInteger(textOf(info, "duration_secs"));
    // Whole minutes, rounded down: 6310 seconds are 105.
    if (seconds && *seconds > 0)
        return toInt(*seconds / 60);
    const auto clock = clockMinutes(textOf(info, "duration"));
    // A clock under one minute, such as "00:00:45", comes out as 0 and counts as unknown.
    if (clock && *clock > 0) {
        note(QStringLiteral("running time read from \"duration\""));
        return toInt(*clock);
    }
    return std::nullopt;
}

// The stream address is built from this id, so an element without one is refused. The text form
// makes 123 and "123" the same id.
QString requiredStreamId(const Json& element)
{
    if (!has(element, "stream_id"))
        throw FormatError(QStringLiteral("a stream has no id"));
    return textForm(element.at("stream_id"));
}

// The error leaves the item functions uncaught, so one malformed element fails its conversion
// instead of yielding a blank item.
void requireObject(const Json& element)
{
    if (!element.is_object())
        throw FormatError(QStringLiteral("a list element is not an object"));
}

// The number 1 on most panels; the text "1" on some.
bool archiveFlag(const Json& element)
{
    // A flag that is null or of another type falls through the tests below and means no archive.
    const auto archive = element.find("tv_archive");
    if (archive == element.end())
        return false;
    if (archive->is_number())
        return *archive == 1;
    if (archive->is_boolean())
        return archive->get<bool>();
    if (archive->is_string() && textForm(*archive).trimmed() == u"1") {
        note(QStringLiteral("\"tv_archive\" sent as text"));
        return true;
    }
    return false;
}

} // namespace

// Collectors nest: the newest one takes the notes, and the one before it is remembered and
// receives none until this one is gone.
ReadingNotes::ReadingNotes() : m_outer(t_notes)
{
    t_notes = this;
}

// Restores the collector that was active before. This holds only if collectors end in reverse
// order of creation and on the thread that created them, as local variables do.
ReadingNotes::~ReadingNotes()
{
    t_notes = m_outer;
}

// Equal remarks share one entry with a count, so an oddity repeated in thousands of elements does
// not grow the notes.
void ReadingNotes::add(const QString& what)
{
    ++m_counts[what];
}

// Joins the single "category_id" with the list in "category_ids", the single one first and
// duplicates dropped: "12" with [12, 14] gives "12", "14".
QStringList categoryIdsOf(const Json& element)
{
    QStringList ids;
    const auto addId = [&ids](const QString& id) {
        // The text "null" is refused as well as empty text, since it stands for an absent id
        // elsewhere in these functions.
        if (!id.isEmpty() && id != u"null" && !ids.contains(id))
            ids.append(id);
    };
    if (element.is_object())
        addId(textOf(element, "category_id").trimmed());
    if (!has(element, "category_ids"))
        return ids;
    const Json& list = element.at("category_ids");
    // Nested lists, objects and nulls inside the list are skipped, not treated as errors.
    if (list.is_array()) {
        for (const Json& id : list)
            if (!id.is_array() && !id.is_object() && !id.is_null())
                addId(textForm(id).trimmed());
    } else if (!list.is_object()) {
        // One id, or ids written "12,14" by some panels.
        for (const QString& id : textForm(list).split(u','))
            addId(id.trimmed());
    }
    return ids;
}

// Both separators count: "Action / Drama, Crime" gives three genres. Empty text gives none instead
// of a list with one empty genre.
std::optional<QStringList> genresOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QStringList genres;
    for (const QString& piece : text.split(QRegularExpression(QStringLiteral("[,/]"))))
        genres.append(piece.trimmed());
    return genres;
}

// Takes what stands before the first hyphen: "2014-05-01" gives 2014, and a bare "2014" is used
// whole.
std::optional<int> yearOf(const QString& text)
{
    return toInt(parseInteger(text.section(u'-', 0, 0)));
}

// An answer without a "user_info" object gives none instead of an error, so the caller decides
// what a missing account means.
std::optional<AccountFacts> accountOf(const Json& answer)
{
    if (!answer.is_object() || !has(answer, "user_info") || !answer.at("user_info").is_object())
        return std::nullopt;
    const Json& info = answer.at("user_info");
    AccountFacts facts;
    // The default "null" is not a number, so a missing expiry date leaves expiresAt unset instead
    // of setting it to 1970.
    if (const auto seconds = parseInteger(textOf(info, "exp_date", QStringLiteral("null"))))
        facts.expiresAt = QDateTime::fromSecsSinceEpoch(*seconds);
    facts.status = textOf(info, "status");
    const auto count = [&](const char* key) -> std::optional<int> {
        const auto value = parseInteger(textOf(info, key, QStringLiteral("null")));
        return value ? std::optional<int>(int(*value)) : std::nullopt;
    };
    facts.maxConnections = count("max_connections");
    facts.activeConnections = count("active_cons");
    facts.isTrial = textOf(info, "is_trial", QStringLiteral("0")) == u"1";
    const auto auth = info.find("auth");
    // Only a JSON number equal to 1 counts; any other type leaves the account not signed in.
    const bool authenticated = auth != info.end() && auth->is_number() && *auth == 1;
    const QString status = facts.status.toLower();
    // Both conditions must hold. The status is compared in lower case, so "Banned" is caught too,
    // and any status other than these two does not block the account here.
    facts.signedIn = authenticated && status != u"banned" && status != u"disabled";
    return facts;
}

// A missing id becomes the text "null", which categoryIdsOf never returns, so no title is filed
// under such a category.
Category categoryItem(const Json& element)
{
    requireObject(element);
    return Category{textOf(element, "category_id", QStringLiteral("null")),
                    textOf(element, "category_name", QStringLiteral("null"))};
}

Channel liveItem(const Json& element, const XtreamSession& session)
{
    requireObject(element);
    Channel channel;
    // Read before the rest because the stream address below is made from it; a missing id throws
    // here.
    channel.id = requiredStreamId(element);
    channel.name = textOf(element, "name").trimmed();
    channel.streamUrl = session.liveUrl(channel.id);
    channel.logoUrl = httpOrNone(textOf(element, "stream_icon"));
    if (has(element, "epg_channel_id"))
        channel.epgChannelId = textForm(element.at("epg_channel_id"));
    // The length is read only for a channel that has an archive. Text that is not a number gives 0
    // and a negative number is raised to 0, so 0 stands for an unknown length.
    channel.tvArchive = archiveFlag(element);
    // Days, as a number or as text; anything else leaves the length unknown.
    if (channel.tvArchive && has(element, "tv_archive_duration"))
        channel.archiveDays = std::max(0, textForm(element.at("tv_archive_duration")).toInt());
    return channel;
}

ContentItem vodItem(const Json& element, const XtreamSession& session)
{
    requireObject(element);
    ContentItem item;
    item.id = requiredStreamId(element);
    item.title = textOf(element, "name").trimmed();
    // The file extension is part of the movie's address; "mp4" is used when the panel names none.
    item.streamUrl =
        session.movieUrl(item.id, textOf(element, "container_extension", QStringLiteral("mp4")));
    item.posterUrl = httpOrNone(textOf(element, "stream_icon"));
    // This function reads no separate backdrop, so the poster serves as both.
    item.backdropUrl = item.posterUrl;
    item.rating = ratingOf(element);
    return item;
}

// Sets no stream address: in a series the episodes carry them, see episodeOf. A missing id becomes
// "null" here instead of an error, unlike a missing stream id.
ContentItem seriesItem(const Json& element)
{
    requireObject(element);
    ContentItem item;
    item.id = textOf(element, "series_id", QStringLiteral("null"));
    item.title = textOf(element, "name").trimmed();
    item.posterUrl = httpOrNone(textOf(element, "cover"));
    item.backdropUrl = firstBackdrop(element);
    if (!item.backdropUrl)
        item.backdropUrl = item.posterUrl;
    item.rating = ratingOf(element);
    item.genres = genresOf(textOf(element, "genre"));
    return item;
}

ContentItem vodDetail(const Json& answer, const QString& vodId, const XtreamSession& session)
{
    // The facts are spread over two objects: "info" describes the film and "movie_data" the file.
    // Either may be missing, and its fields then read as absent.
    const Json& info = objectAt(answer, "info");
    const Json& data = objectAt(answer, "movie_data");
    ContentItem item;
    item.id = vodId;
    item.title = (has(data, "name") ? textOf(data, "name") : textOf(info, "name")).trimmed();
    // The id that was asked for stays the item's id; a differing "stream_id" only changes the
    // address that is played.
    const QString streamId = has(data, "stream_id") ? textOf(data, "stream_id") : vodId;
    item.streamUrl =
        session.movieUrl(streamId, textOf(data, "container_extension", QStringLiteral("mp4")));
    const QString poster =
        has(info, "movie_image") ? textOf(info, "movie_image") : textOf(info, "cover_big");
    if (!poster.isEmpty())
        item.posterUrl = poster;
    // No fallback to the poster here, unlike in the list items: a movie without a backdrop leaves
    // the field unset.
    item.backdropUrl = firstBackdrop(info);
    item.plot = has(info, "plot") ? textOf(info, "plot") : textOf(info, "description");
    item.rating = ratingOf(info);
    const QString released = firstOf(info, {"releasedate", "release_date", "releaseDate"});
    if (!released.isEmpty())
        item.year = yearOf(released);
    item.durationMins = runningMinutes(info);
    item.genres = genresOf(textOf(info, "genre"));
    // An unknown id: panels answer with empty members, not with an error.
    if (item.title.isEmpty() && data.empty())
        throw NotFoundError(QStringLiteral("The provider has no movie with this id."));
    // A title or any member in "movie_data" is enough to get here, so an untitled movie whose file
    // is known is still returned.
    return item;
}

namespace {

// An episode needs an id because its address is built from it. The error is not caught in
// seasonsOf, so one unusable episode fails the whole series.
Episode episodeOf(const Json& element, const XtreamSession& session)
{
    if (!element.is_object())
        throw FormatError(QStringLiteral("an episode is not an object"));
    if (!has(element, "id"))
        throw FormatError(QStringLiteral("an episode has no id"));
    const Json& episodeInfo = objectAt(element, "info");
    Episode episode;
    episode.id = textForm(element.at("id"));
    // A number that is missing, unreadable or too large for an int becomes 0.
    episode.episodeNum =
        toInt(parseInteger(textOf(element, "episode_num", QStringLiteral("0")))).value_or(0);
    episode.title = textOf(element, "title", QStringLiteral("Episode")).trimmed();
    episode.streamUrl = session.episodeUrl(
        episode.id, textOf(element, "container_extension", QStringLiteral("mp4")));
    episode.imageUrl = httpOrNone(textOf(episodeInfo, "movie_image"));
    episode.plot = textOf(episodeInfo, "plot");
    episode.durationMins = runningMinutes(episodeInfo);
    return episode;
}

// A null season counts as one without episodes. The empty list is static because a reference to it
// is returned.
const Json& seasonList(const Json& list)
{
    static const Json kNoEpisodes = Json::array();
    if (list.is_null())
        return kNoEpisodes;
    if (!list.is_array())
        throw FormatError(QStringLiteral("a season is not a list"));
    return list;
}

// Seasons in ascending number. Panels key "episodes" by season number; when
// the seasons are 0, 1, … their JSON encoder writes a list of lists instead,
// and then an episode's own "season" says where it belongs.
QList<SeasonDetail> seasonsOf(const Json& answer, const XtreamSession& session)
{
    // Filled only when the episodes come as a list of lists; the map then keeps the seasons in
    // ascending number.
    std::map<qint64, SeasonDetail> seasons;
    // Creates a season on first use, so an empty inner list adds none. In the keyed form below, an
    // empty season is still listed.
    const auto seasonAt = [&seasons](qint64 number) -> SeasonDetail& {
        SeasonDetail& season = seasons[number];
        season.number = toInt(number).value_or(0);
        return season;
    };
    // Stays on the empty object in the list form, which makes the keyed loops below do nothing.
    // Only one of the two forms ever fills the result.
    const Json* episodes = &kEmptyObject;
    // An empty list is left to the other branch, where objectAt accepts it as an empty object.
    if (answer.is_object() && has(answer, "episodes") && answer.at("episodes").is_array() &&
        !answer.at("episodes").empty()) {
        note(QStringLiteral("\"episodes\" sent as a list of seasons"));
        const Json& list = answer.at("episodes");
        for (size_t position = 0; position < list.size(); ++position) {
            for (const Json& element : seasonList(list[position])) {
                Episode episode = episodeOf(element, session);
                const auto own = parseInteger(textOf(element, "season"));
                // An episode in the first inner list with "season" 1 goes to season 1; without a
                // usable number of its own it takes the list's position, here 0.
                seasonAt(own && toInt(*own) ? *own : qint64(position)).episodes.append(episode);
            }
        }
    } else {
        episodes = &objectAt(answer, "episodes");
    }
    // A key that is not a number counts as season 0; keys of the same number
    // keep the panel's order.
    std::vector<std::pair<qint64, std::string>> keys;
    // The number is kept for sorting and the original text for the lookup, since "01" and "1" both
    // read as 1 and could not be told apart afterwards.
    for (auto it = episodes->begin(); it != episodes->end(); ++it)
        keys.emplace_back(parseInteger(QString::fromStdString(it.key())).value_or(0), it.key());
    // Compared as numbers, "2" comes before "10", which text order would reverse. Keys with equal
    // numbers stay separate seasons; they are not merged.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<SeasonDetail> ordered;
    for (const auto& [number, key] : keys) {
        SeasonDetail season{toInt(number).value_or(0), {}};
        for (const Json& element : seasonList(episodes->at(key)))
            season.episodes.append(episodeOf(element, session));
        ordered.append(season);
    }
    for (auto& [number, season] : seasons)
        ordered.append(std::move(season));
    return ordered;
}

} // namespace

SeriesDetail seriesDetail(const Json& answer, const QString& seriesId, const XtreamSession& session)
{
    const Json& info = objectAt(answer, "info");
    SeriesDetail detail;
    // Read before the check for an unknown id, which needs both the title and the seasons: an
    // untitled series with episodes is kept.
    detail.seasons = seasonsOf(answer, session);
    detail.seriesId = seriesId;
    detail.title = textOf(info, "name").trimmed();
    // An unknown id: panels answer with an "info" of nulls and no episodes.
    if (detail.title.isEmpty() && detail.seasons.isEmpty())
        throw NotFoundError(QStringLiteral("The provider has no series with this id."));
    detail.posterUrl = httpOrNone(textOf(info, "cover"));
    detail.backdropUrl = firstBackdrop(info);
    detail.plot = textOf(info, "plot");
    detail.rating = ratingOf(info);
    const QString released = firstOf(info, {"releaseDate", "releasedate", "release_date"});
    if (!released.isEmpty())
        detail.year = yearOf(released);
    // Counts the seasons actually listed, season 0 included, not a figure claimed by the panel.
    detail.seasonCount = int(detail.seasons.size());
    return detail;
}

namespace {

// Accepts the standard and the URL-safe alphabet, even mixed. The padding sign has no value here
// and gives -1; decodeBase64 handles it where it is allowed.
int base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+' || u == '-')
        return 62;
    if (u == '/' || u == '_')
        return 63;
    return -1;
}

// Strict Base64: whole groups of four, padding only at the end.
std::optional<QByteArray> decodeBase64(const QString& text)
{
    // A length that is not a multiple of four is refused first, so the inner loop can read four
    // characters without checking the end.
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 4) {
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const QChar c = text[i + k];
            // Padding is allowed only as the third or fourth character of the last group.
            // Elsewhere "=" falls through and is refused, as is a letter after it in "TQ=A".
            if (c == u'=' && i + 4 == text.size() && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0)
                return std::nullopt; // data after padding
            values[k] = base64Value(c);
            if (values[k] < 0)
                return std::nullopt;
        }
        // Four 6-bit values make 24 bits, hence three bytes: "TWFu" is 19, 22, 5, 46, or 0x4D616E,
        // "Man". Each padding sign drops one byte from the end, so "TQ==" gives just "M".
        const quint32 n = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        out.append(char(n >> 16));
        if (padding < 2)
            out.append(char((n >> 8) & 0xFF));
        if (padding < 1)
            out.append(char(n & 0xFF));
    }
    return out;
}

} // namespace

// Decodes on trial and returns the text as it came if any step fails, so panels that send plain
// titles work too. "News" is valid Base64, but its bytes 35 EC 2C are not UTF-8, so it stays
// "News".
QString b64(const Json& value)
{
    const QString text = value.is_null() ? QString() : textForm(value);
    if (text.isEmpty())
        return text;
    const auto bytes = decodeBase64(text);
    if (!bytes)
        return text;
    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(*bytes);
    // Asked only after the QString above is built, because the conversion, and with it the error
    // state, happens then.
    return decoder.hasError() ? text : decoded;
}

// A time that is missing or not a number becomes the start of 1970 instead of an error; only a
// number out of range throws.
QDateTime ts(const Json& value)
{
    const QString text = value.is_null() ? QStringLiteral("0") : textForm(value);
    const qint64 seconds = parseInteger(text).value_or(0);
    // The range of a date-time: 100,000,000 days either side of 1970.
    constexpr qint64 kLimit = 8'640'000'000'000LL;
    // The limit is 100,000,000 days of 86,400 seconds, checked on both sides before the date-time
    // is made.
    if (seconds > kLimit || seconds < -kLimit)
        throw FormatError(QStringLiteral("a programme time is out of range"));
    return QDateTime::fromSecsSinceEpoch(seconds);
}

EpgEntry epgListing(const Json& listing)
{
    if (!listing.is_object())
        throw FormatError(QStringLiteral("a listing is not an object"));
    // Gives null for an absent field, which b64 turns into empty text and ts into the start of
    // 1970, so an incomplete listing still becomes an entry.
    const auto field = [&](const char* key) {
        return has(listing, key) ? listing.at(key) : Json(nullptr);
    };
    return EpgEntry{b64(field("title")), b64(field("description")), ts(field("start_timestamp")),
                    ts(field("stop_timestamp"))};
}

// No answer counts as an empty list, while an answer of another shape is an error, so the caller
// can tell nothing from something wrong.
Json listAnswer(std::optional<Json>&& answer)
{
    if (!answer)
        return Json::array();
    if (!answer->is_array())
        throw FormatError(QStringLiteral("The server did not answer with a list."));
    // Moved out, since a whole catalogue may be in it and a copy would double the memory for a
    // time.
    return std::move(*answer);
}

// An answer that is absent, not an object or without listings means no programmes; only listings
// of the wrong type throw. The elements are copied, so the result does not depend on the answer
// staying alive.
QList<Json> epgListingsOf(const std::optional<Json>& answer)
{
    QList<Json> listings;
    if (!answer || !answer->is_object() || !has(*answer, "epg_listings"))
        return listings;
    const Json& list = answer->at("epg_listings");
    if (!list.is_array())
        throw FormatError(QStringLiteral("The programme listing is not a list."));
    for (const Json& listing : list)
        listings.append(listing);
    return listings;
}

// Every listing is converted before anything is selected, so one with an impossible time fails the
// call even if it would not have been kept.
QList<EpgEntry> programmesOf(const QList<Json>& listings, const QDateTime& now,
                             const QDateTime& keepFrom)
{
    QList<EpgEntry> entries;
    entries.reserve(listings.size());
    for (const Json& listing : listings)
        entries.append(epgListing(listing));
    // Panels need not send listings in order, so programmesForRow is handed them by start time.
    // Programmes with the same start keep the order they were sent in.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const EpgEntry& a, const EpgEntry& b) { return a.start < b.start; });
    return programmesForRow(entries, now, keepFrom, 40);
}

} // namespace velmora::xtream
