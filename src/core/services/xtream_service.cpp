/*
 * Asks a provider's player_api.php for categories, channels, movies, series, details and guide
 * listings, and hands the JSON to the xtream mappings to be turned into records. When the session
 * holds a playlist, the catalogue methods answer from it before any request is built, and the
 * guide comes back empty. Otherwise a request runs through `call`, which builds the address from
 * the session, sends it and parses the body. `authenticate` stands apart: it works on a session of
 * its own and reads the HTTP status itself. Since the session can change while a coroutine is
 * suspended, methods that need the account after the answer copy it before asking.
 */
#include "xtream_service.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"
#include "core/version.h"
#include "on_worker.h"
#include "playlist_catalogue.h"
#include "xtream_mapping.h"
#include "xtream_session.h"

#include <QUrl>
#include <algorithm>

namespace velmora {

namespace {
QByteArray userAgent()
{
    return QByteArray(kUserAgent);
}

// Every status below 500 is an answer: panels put JSON in their 4xx bodies.
bool providerAnswers(int status)
{
    return status >= 100 && status <= 499;
}

// Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing. It also keeps a
// value from breaking the query apart: "a&b=c" becomes "a%26b%3Dc".
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Signed in with a playlist: what it holds answers instead of a panel.
std::shared_ptr<const PlaylistCatalogue> playlist()
{
    // The caller gets its own shared pointer, so the catalogue lives until that caller is done
    // even if the session drops it. A null pointer means the panel has to be asked.
    return XtreamSession::instance()->playlist;
}

// The inverse of the action names used for the category lists. Any action other than the two
// tested here counts as Series, so a new category action needs a case of its own.
ContentKind kindOf(const QString& action)
{
    return action == u"get_live_categories"  ? ContentKind::Channel
           : action == u"get_vod_categories" ? ContentKind::Movie
                                             : ContentKind::Series;
}
} // namespace

XtreamService* XtreamService::instance()
{
    // Created on first use and never deleted, so no destructor of the service runs while the
    // program shuts down.
    static XtreamService* service = new XtreamService();
    return service;
}

// The options are filled by position, so their order has to follow the members of
// HttpClient::Options. `providerAnswers` is what lets a 4xx response reach the code below with its
// body.
XtreamService::XtreamService()
    : m_client(HttpClient::Options{kConnectTimeout,
                                   kReceiveTimeout,
                                   {{"User-Agent", userAgent()}},
                                   providerAnswers,
                                   HttpClient::kDefaultMaxBodyBytes,
                                   QStringLiteral("provider")})
{}

// Changes the options of the one client that all methods here share, not those of a single
// request.
void XtreamService::setTimeouts(std::chrono::milliseconds connect,
                                std::chrono::milliseconds receive)
{
    m_client.options().connectTimeout = connect;
    m_client.options().receiveTimeout = receive;
}

QUrl XtreamService::apiUrl(const Params& params) const
{
    return apiUrl(params, *XtreamSession::instance());
}

// Takes the session as an argument so that `authenticate` can build an address for an account that
// is not signed in. Throws RequestError when no usable server address results.
QUrl XtreamService::apiUrl(const Params& params, const XtreamSession& session)
{
    // A name or password that is not set is sent as the text "null"; one that is set but empty is
    // sent empty.
    Params query{{"username", session.username.value_or(QStringLiteral("null"))},
                 {"password", session.password.value_or(QStringLiteral("null"))}};
    // A parameter whose key is already there replaces the value in place, so each key appears once
    // and the last value wins. With only an action given, the order is username, password, action.
    for (const auto& [key, value] : params) {
        const auto same = std::find_if(query.begin(), query.end(),
                                       [&](const auto& entry) { return entry.first == key; });
        if (same != query.end())
            same->second = value;
        else
            query.append({key, value});
    }
    QStringList parts;
    for (const auto& [key, value] : query)
        parts.append(encoded(key) + u'=' + encoded(value));
    // Without a base URL this is just "/player_api.php", which QUrl accepts as a valid relative
    // address. That is why the host is tested below as well as isValid().
    QUrl url(session.baseUrl.value_or(QString()) + QStringLiteral("/player_api.php"));
    // The parts are already percent-encoded, so StrictMode takes them as they stand instead of
    // trying to correct them.
    url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw RequestError(RequestError::Kind::Connection,
                           QStringLiteral("No provider server is set."));
    return url;
}

namespace {

// An answer's JSON; none for an empty answer. Malformed UTF-8 is read as
// replacement characters.
std::optional<Json> readAnswer(const QByteArray& bytes)
{
    // Trimming comes before the test for emptiness, so a body of nothing but spaces or line breaks
    // counts as no answer, not as unreadable JSON.
    const std::string body = QString::fromUtf8(bytes).trimmed().toStdString();
    if (body.empty())
        return std::nullopt;
    Json answer = readJson(body);
    if (answer.is_discarded())
        throw FormatError(QStringLiteral("The server's answer could not be read."));
    return answer;
}

// Answers longer than this (a large category's channels, a whole list) are
// read on a worker, so that the interface goes on drawing meanwhile.
constexpr qsizetype kReadOnWorkerBytes = 64 * 1024;

} // namespace

// The parameters are taken by value because a coroutine keeps its own copies in its frame; a
// reference could dangle once the caller has gone on and this is suspended.
QCoro::Task<std::optional<Json>> XtreamService::call(Params params, QPointer<QObject> abandonWith)
{
    HttpRequest request;
    request.url = apiUrl(params);
    request.abandonWith = std::move(abandonWith);
    QCoro::Task<HttpResponse> sending = m_client.send(std::move(request));
    HttpResponse response = co_await std::move(sending);
    // A body of 65,535 bytes is parsed right here, one of 65,536 on a worker.
    if (response.body.size() < kReadOnWorkerBytes)
        co_return readAnswer(response.body);
    // The body is moved into the lambda, which then owns the bytes while the worker reads them;
    // `response.body` must not be used after this.
    QCoro::Task<std::shared_ptr<std::optional<Json>>> reading =
        onWorker([body = std::move(response.body)] { return readAnswer(body); });
    std::shared_ptr<std::optional<Json>> answer = co_await std::move(reading);
    // Moved out of the shared pointer, so a large JSON tree is not copied.
    co_return std::move(*answer);
}

QCoro::Task<XtreamService::AccountAnswer>
XtreamService::authenticate(QString host, QString username, QString password)
{
    AccountAnswer answered;
    // A reference into the value that is returned: whatever is set on `candidate` below reaches
    // the caller, and XtreamSession::instance() is not touched.
    XtreamSession& candidate = answered.account;
    candidate.configure(host, username, password);
    const QUrl url = apiUrl(Params(), candidate);
    // Sent through the client directly, not through `call`, because the status is needed to tell a
    // refusal from a server that is no panel.
    const HttpResponse response = co_await m_client.get(url);
    // A panel answers its script with JSON, or refuses the account; a web
    // server that is no panel answers with a page or "not found".
    const bool refusal = response.status == 401 || response.status == 403;
    const bool success = response.status >= 200 && response.status <= 299;
    const std::string body = response.text().trimmed().toStdString();
    std::optional<Json> answer;
    // Examples: 200 with a web page throws, 403 with a web page is a refusal, 404 with JSON is
    // read like any other answer. With an empty body, 404 throws while 200, 401 and 403 go on
    // without an answer.
    if (!body.empty()) {
        if (Json read = readJson(body); !read.is_discarded())
            answer = std::move(read);
        else if (!refusal)
            throw UserError(QString::fromLatin1(kNotAPanel));
    } else if (!success && !refusal) {
        throw UserError(QString::fromLatin1(kNotAPanel));
    }
    const std::optional<xtream::AccountFacts> facts =
        answer ? xtream::accountOf(*answer) : std::nullopt;
    // Without account facts the result stays not accepted, and its session holds only what
    // `configure` set.
    if (!facts)
        co_return answered;
    // Copied whether or not the account is let in, so a caller can still tell the status or expiry
    // of a refused one.
    candidate.expiresAt = facts->expiresAt;
    candidate.status = facts->status;
    candidate.maxConnections = facts->maxConnections;
    candidate.activeConnections = facts->activeConnections;
    candidate.isTrial = facts->isTrial;
    answered.accepted = facts->signedIn;
    co_return answered;
}

// Turns an empty body into an empty list, so callers can map the result without testing for an
// answer first.
QCoro::Task<Json> XtreamService::callForList(Params params)
{
    QCoro::Task<std::optional<Json>> calling = call(std::move(params));
    std::optional<Json> answer = co_await std::move(calling);
    co_return xtream::listAnswer(std::move(answer));
}

// Parameter lists are built before each co_await: g++ 12 rejects a braced
// list inside a co_await expression ("array used as initializer").
QCoro::Task<QList<Category>> XtreamService::categories(QString action)
{
    // `listed` lives in the coroutine's frame and keeps the catalogue alive while its categories
    // are read.
    if (const auto listed = playlist())
        co_return listed->categories(kindOf(action));
    const Params query{{"action", action}};
    const Json list = co_await callForList(query);
    co_return xtream::mapList(list, xtream::kNoLimit, xtream::categoryItem);
}

QCoro::Task<QList<Category>> XtreamService::getLiveCategories()
{
    return categories(QStringLiteral("get_live_categories"));
}

QCoro::Task<QList<Category>> XtreamService::getVodCategories()
{
    return categories(QStringLiteral("get_vod_categories"));
}

QCoro::Task<QList<Category>> XtreamService::getSeriesCategories()
{
    return categories(QStringLiteral("get_series_categories"));
}

QCoro::Task<QList<Category>> XtreamService::fetchCategories(ContentKind kind)
{
    // Indexed by the numeric value of ContentKind, so the order here has to match the enumerators:
    // channels, movies, series.
    static const QString actions[] = {QStringLiteral("get_live_categories"),
                                      QStringLiteral("get_vod_categories"),
                                      QStringLiteral("get_series_categories")};
    // A copy, not a reference: the shared session may hold another account by the time the answer
    // arrives, and the comparison below needs the one that asked.
    const XtreamSession account = *XtreamSession::instance();
    QCoro::Task<QList<Category>> fetching = categories(actions[int(kind)]);
    QList<Category> list = co_await std::move(fetching);
    // Kept only for the account that asked: another may have signed in meanwhile.
    if (XtreamSession::instance()->sameAccount(account))
        ContentCache::instance()->setCategories(kind, list);
    // Returned even when it was not cached. A failed request throws before this point and leaves
    // the cache as it was.
    co_return list;
}

QCoro::Task<QList<Category>> XtreamService::cachedCategories(ContentKind kind)
{
    // Tests whether a list was kept, not whether it has entries: a cached empty list is returned
    // without asking again.
    if (const std::optional<QList<Category>>& cached = ContentCache::instance()->categories(kind)) {
        QList<Category> copy = *cached; // g++ 12 would move out of the cache itself
        co_return copy;
    }
    QCoro::Task<QList<Category>> fetching = fetchCategories(kind);
    co_return co_await std::move(fetching);
}

QCoro::Task<QList<Channel>> XtreamService::getLiveStreams(QString categoryId)
{
    if (const auto listed = playlist())
        co_return listed->channels(categoryId);
    const Params query{{"action", "get_live_streams"}, {"category_id", categoryId}};
    // Stream URLs carry the account the request was sent for: a sign-out or
    // another sign-in while it runs must not change them.
    const XtreamSession account = *XtreamSession::instance();
    const Json list = co_await callForList(query);
    // Capturing `account` by reference is sound because mapList runs to its end here, with no
    // suspension in between.
    co_return xtream::mapList(list, xtream::kNoLimit, [&account](const Json& element) {
        return xtream::liveItem(element, account);
    });
}

QCoro::Task<QList<ListedChannel>> XtreamService::getAllLiveStreams()
{
    if (const auto listed = playlist())
        co_return listed->allChannels();
    const Params query{{"action", "get_live_streams"}};
    const XtreamSession account = *XtreamSession::instance();
    const Json list = co_await callForList(query);
    // Counts the channels seen so far in each category; it relies on mapList calling the mapper
    // once per element, in list order.
    QHash<QString, int> counts;
    co_return xtream::mapList(list, xtream::kNoLimit, [&](const Json& element) {
        // A channel in several categories is listed under the first one only; one without any goes
        // under the empty id, which is numbered like a category.
        const QStringList categories = xtream::categoryIdsOf(element);
        ListedChannel listed{xtream::liveItem(element, account),
                             categories.isEmpty() ? QString() : categories.first()};
        // A new key starts at 0 and is raised before use, so numbers begin at 1. Channels of
        // categories 5, 7, 5 get the numbers 1, 1, 2.
        listed.number = ++counts[listed.categoryId];
        return listed;
    });
}

QCoro::Task<QList<ContentItem>> XtreamService::getVodStreams(QString categoryId)
{
    // The playlist's list is cut to the same kMaxListItems as the panel's below, so both sources
    // keep to one bound.
    if (const auto listed = playlist())
        co_return listed->movies(categoryId).mid(0, kMaxListItems);
    const Params query{{"action", "get_vod_streams"}, {"category_id", categoryId}};
    const XtreamSession account = *XtreamSession::instance();
    const Json list = co_await callForList(query);
    co_return xtream::mapList(list, kMaxListItems, [&account](const Json& element) {
        return xtream::vodItem(element, account);
    });
}

QCoro::Task<QList<ContentItem>> XtreamService::getSeriesList(QString categoryId)
{
    if (const auto listed = playlist())
        co_return listed->series(categoryId).mid(0, kMaxListItems);
    const Params query{{"action", "get_series"}, {"category_id", categoryId}};
    // No copy of the account is taken here, since seriesItem builds its record from the element
    // alone.
    const Json list = co_await callForList(query);
    co_return xtream::mapList(list, kMaxListItems, xtream::seriesItem);
}

QCoro::Task<ContentItem> XtreamService::getVodDetail(QString vodId)
{
    if (const auto listed = playlist()) {
        if (std::optional<ContentItem> movie = listed->movie(vodId))
            co_return *movie;
        throw FormatError(QStringLiteral("This movie is no longer in the playlist."));
    }
    const Params query{{"action", "get_vod_info"}, {"vod_id", vodId}};
    const XtreamSession account = *XtreamSession::instance();
    const auto answer = co_await call(query);
    // An empty answer is passed on as JSON null, which leaves it to the mapping to decide what a
    // missing detail means.
    co_return xtream::vodDetail(answer.value_or(Json()), vodId, account);
}

QCoro::Task<SeriesDetail> XtreamService::getSeriesDetail(QString seriesId)
{
    if (const auto listed = playlist()) {
        if (std::optional<SeriesDetail> detail = listed->seriesDetail(seriesId))
            co_return *detail;
        // A playlist can lack an id that was listed earlier; that ends in an error, not in a
        // request to a panel.
        throw FormatError(QStringLiteral("This series is no longer in the playlist."));
    }
    const Params query{{"action", "get_series_info"}, {"series_id", seriesId}};
    const XtreamSession account = *XtreamSession::instance();
    const auto answer = co_await call(query);
    co_return xtream::seriesDetail(answer.value_or(Json()), seriesId, account);
}

QCoro::Task<QList<Json>> XtreamService::epgListings(Params params, QPointer<QObject> abandonWith)
{
    QCoro::Task<std::optional<Json>> calling = call(std::move(params), std::move(abandonWith));
    const auto answer = co_await std::move(calling);
    co_return xtream::epgListingsOf(answer);
}

// Asks for the full table first and falls back to the short guide only when that has no listings.
// Either way programmesOf does the ordering and trimming.
QCoro::Task<QList<EpgEntry>> XtreamService::getShortEpg(QString streamId, QDateTime now,
                                                        std::optional<QDateTime> keepFrom,
                                                        QPointer<QObject> abandonWith)
{
    if (playlist())
        co_return QList<EpgEntry>(); // a playlist's guide is the XMLTV one
    // Has to be noted before the first co_await: afterwards a null pointer could mean either that
    // no object was given or that it has been destroyed.
    const bool abandonable = !abandonWith.isNull();
    const Params query{{"action", "get_simple_data_table"}, {"stream_id", streamId}};
    // Passed as a copy, because `abandonWith` is needed again for the check and the second
    // request.
    QCoro::Task<QList<Json>> asking = epgListings(query, abandonWith);
    QList<Json> listings = co_await std::move(asking);
    if (listings.isEmpty()) {
        // The object was given but is gone by now. A second request with its null pointer would
        // run as if nobody could abandon it, so this stops here.
        if (abandonable && abandonWith.isNull())
            throw RequestError(RequestError::Kind::Connection,
                               QStringLiteral("The request was abandoned."));
        const Params shortQuery{
            {"action", "get_short_epg"}, {"stream_id", streamId}, {"limit", "40"}};
        QCoro::Task<QList<Json>> askingAgain = epgListings(shortQuery, abandonWith);
        listings = co_await std::move(askingAgain);
    }
    // Without `keepFrom` the bound is `now` itself, so no archive is kept; a bound two days back
    // keeps the programmes since then as well.
    co_return xtream::programmesOf(listings, now, keepFrom.value_or(now));
}

} // namespace velmora
