#include "xtream_mapping.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace velmora::xtream {

namespace {

const Json kEmptyObject = Json::object();

// The object under `key`: empty when the answer is not an object or the key
// is absent or null; a FormatError when it is something else.
const Json& objectAt(const Json& answer, const char* key)
{
    if (!has(answer, key))
        return kEmptyObject;
    const Json& value = answer.at(key);
    if (!value.is_object())
        throw FormatError(QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key)));
    return value;
}

std::optional<double> ratingOf(const Json& object)
{
    return has(object, "rating") ? parseDecimal(textForm(object.at("rating"))) : std::nullopt;
}

std::optional<QString> firstBackdrop(const Json& object)
{
    if (!has(object, "backdrop_path"))
        return std::nullopt;
    const Json& paths = object.at("backdrop_path");
    if (!paths.is_array() || paths.empty())
        return std::nullopt;
    return textForm(paths.front());
}

QString requiredStreamId(const Json& element)
{
    if (!has(element, "stream_id"))
        throw FormatError(QStringLiteral("a stream has no id"));
    return textForm(element.at("stream_id"));
}

void requireObject(const Json& element)
{
    if (!element.is_object())
        throw FormatError(QStringLiteral("a list element is not an object"));
}

std::optional<int> toInt(std::optional<qint64> value)
{
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

} // namespace

std::optional<QStringList> genresOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QStringList genres;
    for (const QString& piece : text.split(QRegularExpression(QStringLiteral("[,/]"))))
        genres.append(piece.trimmed());
    return genres;
}

std::optional<int> yearOf(const QString& text)
{
    return toInt(parseInteger(text.section(u'-', 0, 0)));
}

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
    channel.id = requiredStreamId(element);
    channel.name = textOf(element, "name").trimmed();
    channel.streamUrl = session.liveUrl(channel.id);
    channel.logoUrl = httpOrNone(textOf(element, "stream_icon"));
    if (has(element, "epg_channel_id"))
        channel.epgChannelId = textForm(element.at("epg_channel_id"));
    // Only the number 1 means an archive: panels that send "1" as text do
    // not serve catch-up.
    const auto archive = element.find("tv_archive");
    channel.tvArchive = archive != element.end() && archive->is_number() && *archive == 1;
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
    item.streamUrl =
        session.movieUrl(item.id, textOf(element, "container_extension", QStringLiteral("mp4")));
    item.posterUrl = httpOrNone(textOf(element, "stream_icon"));
    item.backdropUrl = item.posterUrl;
    item.rating = ratingOf(element);
    return item;
}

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
    const Json& info = objectAt(answer, "info");
    const Json& data = objectAt(answer, "movie_data");
    ContentItem item;
    item.id = vodId;
    item.title = (has(data, "name") ? textOf(data, "name") : textOf(info, "name")).trimmed();
    const QString streamId = has(data, "stream_id") ? textOf(data, "stream_id") : vodId;
    item.streamUrl =
        session.movieUrl(streamId, textOf(data, "container_extension", QStringLiteral("mp4")));
    const QString poster =
        has(info, "movie_image") ? textOf(info, "movie_image") : textOf(info, "cover_big");
    if (!poster.isEmpty())
        item.posterUrl = poster;
    item.backdropUrl = firstBackdrop(info);
    item.plot = has(info, "plot") ? textOf(info, "plot") : textOf(info, "description");
    item.rating = ratingOf(info);
    if (has(info, "releasedate"))
        item.year = yearOf(textOf(info, "releasedate"));
    if (has(info, "episode_run_time"))
        item.durationMins = toInt(parseInteger(textOf(info, "episode_run_time")));
    item.genres = genresOf(textOf(info, "genre"));
    return item;
}

SeriesDetail seriesDetail(const Json& answer, const QString& seriesId, const XtreamSession& session)
{
    const Json& info = objectAt(answer, "info");
    const Json& episodes = objectAt(answer, "episodes");

    std::vector<std::pair<qint64, std::string>> keys;
    for (auto it = episodes.begin(); it != episodes.end(); ++it)
        keys.emplace_back(parseInteger(QString::fromStdString(it.key())).value_or(0), it.key());
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    SeriesDetail detail;
    for (const auto& [number, key] : keys) {
        const Json& list = episodes.at(key);
        if (!list.is_array() && !list.is_null())
            throw FormatError(QStringLiteral("a season is not a list"));
        SeasonDetail season{toInt(number).value_or(0), {}};
        for (const Json& element : list.is_array() ? list : Json::array()) {
            if (!element.is_object())
                throw FormatError(QStringLiteral("an episode is not an object"));
            if (!has(element, "id"))
                throw FormatError(QStringLiteral("an episode has no id"));
            const Json& episodeInfo = objectAt(element, "info");
            Episode episode;
            episode.id = textForm(element.at("id"));
            episode.episodeNum =
                toInt(parseInteger(textOf(element, "episode_num", QStringLiteral("0"))))
                    .value_or(0);
            episode.title = textOf(element, "title", QStringLiteral("Episode")).trimmed();
            episode.streamUrl = session.episodeUrl(
                episode.id, textOf(element, "container_extension", QStringLiteral("mp4")));
            episode.imageUrl = httpOrNone(textOf(episodeInfo, "movie_image"));
            episode.plot = textOf(episodeInfo, "plot");
            if (const auto seconds =
                    parseInteger(textOf(episodeInfo, "duration_secs", QStringLiteral("0"))))
                episode.durationMins = toInt(*seconds / 60);
            season.episodes.append(episode);
        }
        detail.seasons.append(season);
    }
    detail.seriesId = seriesId;
    detail.title = textOf(info, "name").trimmed();
    detail.posterUrl = httpOrNone(textOf(info, "cover"));
    detail.backdropUrl = firstBackdrop(info);
    detail.plot = textOf(info, "plot");
    detail.rating = ratingOf(info);
    const QString released =
        has(info, "releaseDate") ? textOf(info, "releaseDate") : textOf(info, "releasedate");
    if (has(info, "releaseDate") || has(info, "releasedate"))
        detail.year = yearOf(released);
    detail.seasonCount = int(detail.seasons.size());
    return detail;
}

namespace {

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
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 4) {
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const QChar c = text[i + k];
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

QString b64(const Json& value)
{
    const QString text = value.is_null() ? QString() : textForm(value);
    if (text.isEmpty())
        return text;
    const auto bytes = decodeBase64(text);
    if (!bytes)
        return text;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(*bytes);
    return decoder.hasError() ? text : decoded;
}

QDateTime ts(const Json& value)
{
    const QString text = value.is_null() ? QStringLiteral("0") : textForm(value);
    const qint64 seconds = parseInteger(text).value_or(0);
    // The range of a date-time: 100,000,000 days either side of 1970.
    constexpr qint64 kLimit = 8'640'000'000'000LL;
    if (seconds > kLimit || seconds < -kLimit)
        throw FormatError(QStringLiteral("a programme time is out of range"));
    return QDateTime::fromSecsSinceEpoch(seconds);
}

EpgEntry epgListing(const Json& listing)
{
    if (!listing.is_object())
        throw FormatError(QStringLiteral("a listing is not an object"));
    const auto field = [&](const char* key) {
        return has(listing, key) ? listing.at(key) : Json(nullptr);
    };
    return EpgEntry{b64(field("title")), b64(field("description")), ts(field("start_timestamp")),
                    ts(field("stop_timestamp"))};
}

} // namespace velmora::xtream
