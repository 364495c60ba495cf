/*
 * Finds subtitles online in steps that a caller chains: `resolveImdb` turns a title into an id,
 * `search` turns the id into a list of hits, and `download` fetches one hit's file as text. Each
 * of them catches what its request or parsing throws and answers with nullopt or an empty list, so
 * a failure looks the same as nothing found. The static helpers between them work on plain values
 * without the network, and the requests share one HTTP client.
 */
#include "subtitle_addon_service.h"

#include "app_settings.h"
#include "core/json/text_form.h"
#include "core/net/gzip.h"
#include "core/version.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

SubtitleAddonService* SubtitleAddonService::instance()
{
    // Made at the first call and not deleted. The addresses are read from the settings just then,
    // so a later change does not reach this instance.
    static SubtitleAddonService* service = new SubtitleAddonService(
        AppSettings::current().metadataUrl, AppSettings::current().subtitlesUrl);
    return service;
}

// Either address may be empty: `resolveImdb` or `search` then answers with nothing and sends no
// request.
SubtitleAddonService::SubtitleAddonService(QUrl metadataUrl, QUrl subtitlesUrl)
    : m_client(HttpClient::Options{
          15s, 45s, {{"User-Agent", QByteArray(kUserAgent)}}, successStatus, kMaxFileBytes}),
      m_metadataUrl(std::move(metadataUrl)), m_subtitlesUrl(std::move(subtitlesUrl))
{}

// Cuts a provider's title down to words worth searching. "EN | The  Film (HD) 2019 x" loses "EN |
// ", then everything from the year on, then "(HD)", and with the blanks joined "The Film" is left.
QString SubtitleAddonService::clean(const QString& title)
{
    // Capitals only, two or three of them, so a title such as "Up: Part" keeps its first word.
    static const QRegularExpression tag(QStringLiteral("^\\s*[A-Z]{2,3}\\s*[-|:]\\s*"));
    // Cuts from the episode mark to the end, so an episode's own name after "S01E02" goes too. The
    // dot matches line breaks, so a title of several lines is cut as well.
    static const QRegularExpression episodeTag(QStringLiteral("\\bS\\d{1,2}\\s*E\\d{1,2}\\b.*$"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression year(QStringLiteral("\\b(19|20)\\d{2}\\b.*$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bracketed(QStringLiteral("[\\[(].*?[\\])]"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = title;
    const QRegularExpressionMatch leading = tag.match(text);
    // The pattern is anchored at the start, so its length is what to cut from position 0.
    if (leading.hasMatch())
        text.remove(0, leading.capturedLength());
    text.remove(episodeTag);
    text.remove(year);
    text.remove(bracketed);
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

QString SubtitleAddonService::searchId(const QString& imdbId, bool series,
                                       std::optional<int> season, std::optional<int> episode)
{
    // For "tt0000001", season 2 and episode 5 this gives "tt0000001:2:5". A series with either
    // number missing falls back to the bare id.
    if (series && season && episode)
        return imdbId + u':' + QString::number(*season) + u':' + QString::number(*episode);
    return imdbId;
}

std::optional<QString> SubtitleAddonService::imdbIdFrom(const Json& answer)
{
    if (!answer.is_object() || !answer.contains("metas"))
        return std::nullopt;
    const Json& metas = answer.at("metas");
    // Just the first match is used. When it has no id, the later ones are not tried.
    if (!metas.is_array() || metas.empty() || !has(metas[0], "id"))
        return std::nullopt;
    const QString id = textForm(metas[0].at("id"));
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

QList<OnlineSubtitle> SubtitleAddonService::subtitlesFrom(const Json& answer)
{
    QList<OnlineSubtitle> hits;
    if (!answer.is_object() || !answer.contains("subtitles") || !answer.at("subtitles").is_array())
        return hits;
    for (const Json& entry : answer.at("subtitles")) {
        if (!entry.is_object())
            continue;
        OnlineSubtitle hit;
        hit.label = QStringLiteral("Subtitle");
        // The first key present wins: an entry with just "lang" set to "eng" is labelled "eng",
        // and one with none of them stays "Subtitle".
        for (const char* key : {"label", "fileName", "releaseName", "lang"}) {
            if (has(entry, key)) {
                hit.label = textOf(entry, key);
                break;
            }
        }
        hit.lang = textOf(entry, "lang");
        hit.url = realUrl(textOf(entry, "url"));
        hits.append(hit);
    }
    return hits;
}

// Unwraps an address that carries the real one in its `from` parameter, percent-decoded:
// "from=a%2Fb" gives "a/b". Without that parameter, or when the address does not parse, it comes
// back unchanged. The result is not checked here; `download` does that.
QString SubtitleAddonService::realUrl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid()) {
        const QString from =
            QUrlQuery(url).queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded);
        if (!from.isEmpty())
            return from;
    }
    return address;
}

std::optional<QString> SubtitleAddonService::decodeFile(const QByteArray& bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    // Bytes that are not valid UTF-8 do not fail: fromUtf8 puts replacement characters in their
    // place.
    if (!looksGzipped(bytes))
        return QString::fromUtf8(bytes);
    // The limit is passed again for the unpacked size, as a small gzip file can grow to many times
    // its length.
    const std::optional<QByteArray> plain = inflated(bytes, kMaxFileBytes);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

QCoro::Task<Json> SubtitleAddonService::getJson(QUrl url)
{
    QCoro::Task<HttpResponse> getting = m_client.get(url, {{"Accept", "application/json"}});
    // Kept in a local, since the view handed to readJson points into its body. What the request or
    // the parser throws goes on to the caller, which catches it.
    const HttpResponse response = co_await std::move(getting);
    co_return readJson(std::string_view(response.body.constData(), response.body.size()));
}

// The title is taken by value: the coroutine keeps its own copy while suspended, where a reference
// could outlive the caller's string.
QCoro::Task<std::optional<QString>> SubtitleAddonService::resolveImdb(QString title, bool series)
{
    const QString cleaned = clean(title);
    if (cleaned.isEmpty() || m_metadataUrl.isEmpty())
        co_return std::nullopt;
    // For the film "The Film" the path ends in "/catalog/movie/top/search=The%20Film.json". A
    // slash in the title is encoded too, so it cannot start a new segment. A trailing slash of the
    // base is stripped, so none is doubled.
    const QString address =
        m_metadataUrl.toString(QUrl::StripTrailingSlash) + QStringLiteral("/catalog/") +
        (series ? QStringLiteral("series") : QStringLiteral("movie")) +
        QStringLiteral("/top/search=") + QString::fromLatin1(QUrl::toPercentEncoding(cleaned)) +
        QStringLiteral(".json");
    try {
        QCoro::Task<Json> asking = getJson(QUrl(address, QUrl::StrictMode));
        const Json answer = co_await std::move(asking);
        co_return imdbIdFrom(answer);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<OnlineSubtitle>> SubtitleAddonService::search(QString imdbId, bool series,
                                                                std::optional<int> season,
                                                                std::optional<int> episode)
{
    if (m_subtitlesUrl.isEmpty() || imdbId.isEmpty())
        co_return QList<OnlineSubtitle>();
    // The id is the provider's or the catalogue's: it is one path segment.
    const QString id = QString::fromLatin1(
        QUrl::toPercentEncoding(searchId(imdbId, series, season, episode), ":"));
    // The ":" is exempt from the encoding, so an episode's path ends in
    // "/subtitles/series/tt0000001:2:5.json" with its separators intact, while a "/" in the id
    // becomes "%2F".
    const QString address = m_subtitlesUrl.toString(QUrl::StripTrailingSlash) +
                            QStringLiteral("/subtitles/") +
                            (series ? QStringLiteral("series") : QStringLiteral("movie")) + u'/' +
                            id + QStringLiteral(".json");
    try {
        QCoro::Task<Json> asking = getJson(QUrl(address, QUrl::StrictMode));
        const Json answer = co_await std::move(asking);
        co_return subtitlesFrom(answer);
    } catch (...) {
        co_return QList<OnlineSubtitle>();
    }
}

QCoro::Task<std::optional<QString>> SubtitleAddonService::download(QString address)
{
    // The address comes from the add-on: nothing but the web is fetched, so
    // that a hostile list cannot show a local file as a subtitle.
    const QUrl url(address, QUrl::StrictMode);
    // QUrl lower-cases the scheme, so "HTTPS" passes. A relative address has no scheme and is
    // refused along with "file".
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        co_return std::nullopt;
    // The client reads no file past kMaxFileBytes, as sent or inflated.
    HttpRequest request;
    request.url = url;
    try {
        QCoro::Task<HttpResponse> getting = m_client.send(std::move(request));
        const HttpResponse response = co_await std::move(getting);
        // Also nullopt when the body is too large or does not unpack.
        co_return decodeFile(response.body);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace velmora
