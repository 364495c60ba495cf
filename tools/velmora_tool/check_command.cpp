// velmora-tool check URL --user U --pass P: signs in to a provider and asks
// it everything the product asks, one line per action with what was found,
// how long it took, and what had to be read the tolerant way. What support
// for a user's provider needs first. The output never holds the password.
#include "commands.h"
#include "core/catalogue_index/index_rows.h"
#include "core/net/errors.h"
#include "core/net/http_client.h"
#include "core/services/server_address.h"
#include "core/services/xtream_mapping.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "core/version.h"
#include "core/xmltv/xmltv_parse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QSet>
#include <QTemporaryFile>
#include <cstdio>

namespace velmora::tool {

namespace {

// Tries a provider step by step in one coroutine and prints a line per step. checkCommand checks
// the arguments, runToEnd drives an event loop, and ProviderCheck::run awaits the steps, whose
// order matters: the sign-in fills the shared XtreamSession, the category steps collect the ids
// that the lists are compared with, and the lists supply the title or channel that the detail and
// EPG steps ask for. A step returns its findings as text, throws when it fails, or notes lesser
// trouble in m_problems. Counts use English grouping whatever the system locale, so 1234567 prints
// as 1,234,567.
QString count(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// Units are steps of 1024. Below one megabyte the division drops the remainder, so 1,500 bytes
// print as "1 kB" and 1,023 as "0 kB"; 1,572,864 bytes print as "1.5 MB".
QString megabytes(qint64 bytes)
{
    return bytes < 1024 * 1024
               ? QString::number(bytes / 1024) + QStringLiteral(" kB")
               : QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

// Good for one run: ids and the chosen channel pile up in the members, and only m_problems is
// emptied between steps. The steps use `this` after they resume, so the object must live until run
// has finished.
class ProviderCheck
{
public:
    ProviderCheck(QString base, QString user, QString pass, QString guide)
        : m_base(std::move(base)), m_user(std::move(user)), m_pass(std::move(pass)),
          m_guide(std::move(guide))
    {}

    // 0: every action answered and was read; 1: the sign-in failed; 3: some
    // other action failed.
    QCoro::Task<int> run();

private:
    using Action = QCoro::Task<QString> (ProviderCheck::*)();
    // The text a step returns is what run prints behind the time. A step with nothing to ask for
    // says so and still counts as ok.
    QCoro::Task<QString> account();
    QCoro::Task<QString> liveCategories();
    QCoro::Task<QString> liveStreams();
    QCoro::Task<QString> vodCategories();
    QCoro::Task<QString> vodStreams();
    QCoro::Task<QString> seriesCategories();
    QCoro::Task<QString> seriesList();
    QCoro::Task<QString> movieDetail();
    QCoro::Task<QString> seriesDetail();
    QCoro::Task<QString> shortEpg();
    QCoro::Task<QString> guide();

    QCoro::Task<QByteArray> fetch(QString action, std::chrono::seconds receive);
    // `categories` is taken by value, so the coroutine owns its copy across the wait.
    QCoro::Task<QString> catalogue(QString action, index::Kind kind, QSet<QString> categories);

    QString m_base, m_user, m_pass, m_guide;
    XtreamService* m_service = XtreamService::instance();
    // Filled by the category steps and read by the list steps. When a category step fails its set
    // stays empty, and then every title of that kind is counted as being in no listed category.
    QSet<QString> m_live, m_vod, m_series; // category ids
    std::optional<Channel> m_channel;      // one with a guide id where there is one
    // The first id that is not empty from each list; still empty when the list gave none, which
    // the detail steps check for.
    QString m_movieId, m_seriesId;
    QStringList m_problems; // what a step could not read beside its main answer
};

QCoro::Task<int> ProviderCheck::run()
{
    const std::pair<const char*, Action> steps[] = {
        {"account", &ProviderCheck::account},
        {"live categories", &ProviderCheck::liveCategories},
        {"live channels", &ProviderCheck::liveStreams},
        {"movie categories", &ProviderCheck::vodCategories},
        {"movies", &ProviderCheck::vodStreams},
        {"series categories", &ProviderCheck::seriesCategories},
        {"series", &ProviderCheck::seriesList},
        {"movie detail", &ProviderCheck::movieDetail},
        {"series detail", &ProviderCheck::seriesDetail},
        {"short EPG", &ProviderCheck::shortEpg},
        {"guide", &ProviderCheck::guide},
    };
    int result = 0;
    for (const auto& [name, action] : steps) {
        QElapsedTimer timer;
        timer.start();
        // New for each step and made before it starts, so the counts printed below belong to this
        // step alone.
        xtream::ReadingNotes notes;
        m_problems.clear();
        QString found;
        bool ok = true;
        try {
            // An exception thrown inside the step comes out of the co_await. Its message takes the
            // place of the findings, and the loop goes on to the next step.
            QCoro::Task<QString> asking = (this->*action)();
            found = co_await std::move(asking);
        } catch (const std::exception& error) {
            ok = false;
            found = QString::fromUtf8(error.what());
        }
        // A step that gave its main answer but noted a problem is FAILED too, though its findings
        // are still printed.
        ok = ok && m_problems.isEmpty();
        std::printf("%-18s %-6s %7.2f s  %s\n", name, ok ? "ok" : "FAILED",
                    double(timer.elapsed()) / 1000.0, qPrintable(found));
        // The padding lines the text up with the findings above: name, verdict and time take 18 +
        // 1 + 6 + 1 + 7 + 4 = 37 columns, and these lines start with 36 blanks and a space.
        for (const QString& problem : m_problems)
            std::printf("%36s could not read: %s\n", "", qPrintable(problem));
        for (auto it = notes.counts().begin(); it != notes.counts().end(); ++it)
            std::printf("%36s read the tolerant way: %s (%s×)\n", "", qPrintable(it.key()),
                        qPrintable(count(it.value())));
        // Output to a pipe or file is buffered, so without the flush the lines of a slow check
        // would appear only at the end.
        std::fflush(stdout);
        // Without a usable account the later steps have nothing to ask with, so only this failure
        // ends the run early.
        if (!ok && action == &ProviderCheck::account)
            co_return 1;
        // Once set, the 3 stays, however many later steps succeed.
        if (!ok)
            result = 3;
    }
    co_return result;
}

QCoro::Task<QString> ProviderCheck::account()
{
    QCoro::Task<XtreamService::AccountAnswer> signing =
        m_service->authenticate(m_base, m_user, m_pass);
    XtreamService::AccountAnswer answer = co_await std::move(signing);
    // Every later check asks with this account, refused or not.
    XtreamSession* session = XtreamSession::instance();
    *session = std::move(answer.account);
    // An empty status means the provider did not know the user; any other status is named in the
    // message, so that an expired account does not look like a mistyped password.
    if (!answer.accepted)
        throw AppError(session->status.isEmpty()
                           ? QStringLiteral("the provider refused the user name or password")
                           : QStringLiteral("the account is not usable: status ") +
                                 session->status);
    QStringList facts{session->status};
    facts.append(session->expiresAt
                     ? QStringLiteral("expires ") + session->expiresAt->date().toString(Qt::ISODate)
                     : QStringLiteral("no expiry"));
    // Without a maximum there is no connections entry at all. A missing active count is shown as
    // 0, as in "0 / 2 connections".
    if (session->maxConnections)
        facts.append(QStringLiteral("%1 / %2 connections")
                         .arg(session->activeConnections.value_or(0))
                         .arg(*session->maxConnections));
    if (session->isTrial)
        facts.append(QStringLiteral("trial"));
    co_return facts.join(QStringLiteral(", "));
}

// Reports the rows but collects distinct ids: ten rows that repeat one id print "10 categories"
// and leave nine in the set. The movie and series lines print the size of the set, so they can
// show the lower number.
QString categoriesFound(const QList<Category>& list, QSet<QString>& ids)
{
    for (const Category& category : list)
        ids.insert(category.id);
    return count(list.size()) + QStringLiteral(" categories");
}

QCoro::Task<QString> ProviderCheck::liveCategories()
{
    // The service call takes no account here; it relies on the session that the account step
    // stored.
    QCoro::Task<QList<Category>> asking = m_service->getLiveCategories();
    co_return categoriesFound(co_await std::move(asking), m_live);
}

QCoro::Task<QString> ProviderCheck::vodCategories()
{
    QCoro::Task<QList<Category>> asking = m_service->getVodCategories();
    co_return categoriesFound(co_await std::move(asking), m_vod);
}

QCoro::Task<QString> ProviderCheck::seriesCategories()
{
    QCoro::Task<QList<Category>> asking = m_service->getSeriesCategories();
    co_return categoriesFound(co_await std::move(asking), m_series);
}

// A whole list, as the product's index asks for it: with its own long wait.
QCoro::Task<QByteArray> ProviderCheck::fetch(QString action, std::chrono::seconds receive)
{
    const XtreamService::Params params{{QStringLiteral("action"), action}};
    // Every status below 500 is let through, so the body decides: a 404 with an HTML page ends in
    // parsed as "the answer is not JSON", and one with an empty body counts as an empty list.
    HttpClient client(HttpClient::Options{XtreamService::kConnectTimeout,
                                          receive,
                                          {{"User-Agent", kUserAgent}},
                                          [](int status) { return status < 500; },
                                          HttpClient::kDefaultMaxBodyBytes,
                                          QStringLiteral("provider")});
    QCoro::Task<HttpResponse> asking = client.get(m_service->apiUrl(params));
    const HttpResponse response = co_await std::move(asking);
    // Trimming makes a body of nothing but white space empty, which parsed takes as no answer and
    // not as broken JSON.
    co_return response.body.trimmed();
}

// Three outcomes: nullopt for an empty body, the value for readable JSON, and a FormatError for
// anything else.
std::optional<Json> parsed(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    Json answer = readJson(std::string_view(body.constData(), body.size()));
    if (answer.is_discarded())
        throw FormatError(QStringLiteral("the answer is not JSON"));
    return answer;
}

// Returns a reference into `answer`, or to the static empty list. The caller must therefore keep
// the optional in a variable of its own for as long as it uses the list; a temporary passed here
// would leave the reference dangling.
const Json& listOf(const std::optional<Json>& answer)
{
    static const Json kEmpty = Json::array();
    if (!answer)
        return kEmpty;
    // Some answers are valid JSON but not a list, such as an object with account data; those fail
    // the step instead of counting as zero rows.
    if (!answer->is_array())
        throw FormatError(QStringLiteral("the answer is not a list"));
    return *answer;
}

QCoro::Task<QString> ProviderCheck::liveStreams()
{
    QCoro::Task<QByteArray> asking =
        fetch(QStringLiteral("get_live_streams"), XtreamService::kReceiveTimeout);
    const QByteArray body = co_await std::move(asking);
    const XtreamSession session = *XtreamSession::instance();
    qint64 archives = 0, guides = 0, uncategorised = 0;
    const std::optional<Json> answer = parsed(body);
    const Json& list = listOf(answer);
    for (const Json& element : list) {
        const Channel channel = xtream::liveItem(element, session);
        // The flag adds 0 or 1, so the sum is the number of channels with catch-up.
        archives += channel.tvArchive;
        const bool guided = channel.epgChannelId && !channel.epgChannelId->isEmpty();
        guides += guided;
        // The first channel is kept, and given up for a guided one only while it has no guide id.
        // With the ids none, none, "a", "b" the third channel ends up chosen.
        if (!m_channel || (guided && !m_channel->epgChannelId))
            m_channel = channel;
        const QStringList categories = xtream::categoryIdsOf(element);
        // A row counts when none of its ids was listed. none_of is true for an empty list, so a
        // row without any category counts as well.
        uncategorised += std::none_of(categories.begin(), categories.end(),
                                      [this](const QString& id) { return m_live.contains(id); });
    }
    QString found = count(qint64(list.size())) + QStringLiteral(" channels, ") + count(archives) +
                    QStringLiteral(" with catch-up, ") + count(guides) +
                    QStringLiteral(" with a guide id");
    if (uncategorised)
        found +=
            QStringLiteral(", ") + count(uncategorised) + QStringLiteral(" in no listed category");
    co_return found;
}

// Movies or series: mapped as the rows are, and built into the search index
// from the same bytes as the product does.
QCoro::Task<QString> ProviderCheck::catalogue(QString action, index::Kind kind,
                                              QSet<QString> categories)
{
    // Film and series lists wait with the index's own timeout, where the live list uses the
    // ordinary receive timeout.
    QCoro::Task<QByteArray> asking = fetch(action, XtreamService::kIndexReceiveTimeout);
    const QByteArray body = co_await std::move(asking);
    const XtreamSession session = *XtreamSession::instance();
    const bool movies = kind == index::Kind::Movies;
    const std::optional<Json> answer = parsed(body);
    const Json& list = listOf(answer);
    qint64 uncategorised = 0;
    for (const Json& element : list) {
        const ContentItem item =
            movies ? xtream::vodItem(element, session) : xtream::seriesItem(element);
        // Refers to the member for this kind, so the assignment below sets m_movieId or
        // m_seriesId. Rows with an empty id are passed over until one has an id.
        QString& first = movies ? m_movieId : m_seriesId;
        if (first.isEmpty())
            first = item.id;
        const QStringList ids = xtream::categoryIdsOf(element);
        uncategorised += std::none_of(ids.begin(), ids.end(),
                                      [&](const QString& id) { return categories.contains(id); });
    }
    // Trouble with the index is noted and not thrown, so the line still tells how many titles the
    // provider sent, while run marks the step as FAILED.
    try {
        const index::Account account{session.baseUrl.value_or(QString()).toStdString(),
                                     session.username.value_or(QString()).toStdString(),
                                     session.password.value_or(QString()).toStdString()};
        const index::Rows rows = index::buildRows(
            std::string_view(body.constData(), size_t(body.size())), kind, account);
        // The index reads the same bytes on its own, so a difference means rows were lost or added
        // on the way: 998 rows for 1,000 titles print "the search index holds 998 of 1,000
        // titles".
        if (rows.size() != list.size())
            m_problems.append(QStringLiteral("the search index holds %1 of %2 titles")
                                  .arg(count(qint64(rows.size())), count(qint64(list.size()))));
    } catch (const std::exception& error) {
        m_problems.append(QStringLiteral("the search index: ") + QString::fromUtf8(error.what()));
    }
    QString found = count(qint64(list.size())) +
                    (movies ? QStringLiteral(" movies in ") : QStringLiteral(" series in ")) +
                    count(categories.size()) + QStringLiteral(" categories, ") +
                    megabytes(body.size());
    if (uncategorised)
        found +=
            QStringLiteral(", ") + count(uncategorised) + QStringLiteral(" in no listed category");
    co_return found;
}

QCoro::Task<QString> ProviderCheck::vodStreams()
{
    // Not a coroutine itself: it hands on the task of catalogue. m_vod is copied at this call, so
    // the movie categories must have been read before.
    return catalogue(QStringLiteral("get_vod_streams"), index::Kind::Movies, m_vod);
}

QCoro::Task<QString> ProviderCheck::seriesList()
{
    return catalogue(QStringLiteral("get_series"), index::Kind::Series, m_series);
}

// Gives "Title" (1999, 95m) with the quotes printed, or the quoted title alone when there are no
// facts.
QString described(const QString& title, const QStringList& facts)
{
    return u'"' + title + u'"' +
           (facts.isEmpty() ? QString() : QStringLiteral(" (") + facts.join(u", ") + u')');
}

QCoro::Task<QString> ProviderCheck::movieDetail()
{
    if (m_movieId.isEmpty())
        co_return QStringLiteral("no movie to ask for");
    QCoro::Task<ContentItem> asking = m_service->getVodDetail(m_movieId);
    const ContentItem movie = co_await std::move(asking);
    QStringList facts;
    // A missing year is left out silently, while a missing running time, rating or plot is named,
    // so the line shows what the provider does not supply.
    if (movie.year)
        facts.append(QString::number(*movie.year));
    facts.append(movie.durationMins ? QString::number(*movie.durationMins) + u'm'
                                    : QStringLiteral("no running time"));
    facts.append(movie.rating ? QStringLiteral("rated ") + QString::number(*movie.rating)
                              : QStringLiteral("no rating"));
    if (!movie.plot || movie.plot->isEmpty())
        facts.append(QStringLiteral("no plot"));
    co_return described(movie.title, facts);
}

QCoro::Task<QString> ProviderCheck::seriesDetail()
{
    if (m_seriesId.isEmpty())
        co_return QStringLiteral("no series to ask for");
    QCoro::Task<SeriesDetail> asking = m_service->getSeriesDetail(m_seriesId);
    const SeriesDetail series = co_await std::move(asking);
    qint64 episodes = 0;
    for (const SeasonDetail& season : series.seasons)
        episodes += season.episodes.size();
    // The season count is the one the detail carries, while the episodes are added up over the
    // seasons actually present, so the two need not match.
    QStringList facts{count(series.seasonCount) + QStringLiteral(" seasons"),
                      count(episodes) + QStringLiteral(" episodes")};
    // Season 0 holds the specials; only the first place is looked at, so specials sorted last are
    // not mentioned.
    if (!series.seasons.isEmpty() && series.seasons.first().number == 0)
        facts.append(QStringLiteral("specials first"));
    co_return described(series.title, facts);
}

QCoro::Task<QString> ProviderCheck::shortEpg()
{
    if (!m_channel)
        co_return QStringLiteral("no channel to ask for");
    QCoro::Task<QList<EpgEntry>> asking = m_service->getShortEpg(m_channel->id);
    const QList<EpgEntry> entries = co_await std::move(asking);
    co_return count(entries.size()) + QStringLiteral(" programmes now and next for \"") +
        m_channel->name + u'"';
}

QCoro::Task<QString> ProviderCheck::guide()
{
    // An address given with --guide wins; otherwise the one from the signed-in session is used, so
    // the account step must have run.
    const QString address = m_guide.isEmpty() ? XtreamSession::instance()->xmltvUrl() : m_guide;
    HttpClient client(HttpClient::Options{XtreamService::kConnectTimeout,
                                          XtreamService::kIndexReceiveTimeout,
                                          {{"User-Agent", kUserAgent}},
                                          successStatus});
    QCoro::Task<HttpResponse> asking = client.get(QUrl(address));
    const HttpResponse response = co_await std::move(asking);
    // Gzip data begins with these two bytes. The flag only adds "gz" to the printed size; the body
    // goes to the parser as it came.
    const bool gzip = response.body.startsWith("\x1f\x8b");
    QTemporaryFile file;
    // The parser opens the file by name, so the bytes have to be flushed out of Qt's buffer first.
    // The file is removed when `file` goes out of scope, after the parsing.
    if (!file.open() || file.write(response.body) != response.body.size() || !file.flush())
        throw AppError(QStringLiteral("the guide cannot be written to a temporary file"));
    const xmltv::Guide guide = xmltv::parseXmltvFile(file.fileName().toStdString(), 0);
    // Starting values that the first row replaces. A guide without rows leaves them as they are,
    // which is why the day count below is skipped at zero programmes.
    std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = 0;
    qint64 programmes = 0;
    for (const auto& [channel, rows] : guide) {
        programmes += qint64(rows.size());
        for (const xmltv::Row& row : rows) {
            first = std::min(first, row.startMs);
            last = std::max(last, row.stopMs);
        }
    }
    // Half a day is added so that the division rounds to the nearest day. A span of 6.6 days is
    // 570,240,000 ms; with 43,200,000 more it divides to 7. A span of ten hours gives 0.
    const qint64 days = programmes ? (last - first + 43'200'000) / 86'400'000 : 0;
    co_return count(qint64(guide.size())) + QStringLiteral(" channels, ") + count(programmes) +
        QStringLiteral(" programmes, ") + count(days) + QStringLiteral(" days, ") +
        megabytes(response.body.size()) + (gzip ? QStringLiteral(" gz") : QString());
}

// Runs the check on an event loop of its own.
int runToEnd(ProviderCheck& check)
{
    QEventLoop loop;
    int result = 0;
    // The lambda captures by reference and its coroutine reads those captures after each wait, so
    // the lambda, `loop` and `result` must all stay in this scope until the loop has ended.
    auto runner = [&]() -> QCoro::Task<> {
        QCoro::Task<int> running = check.run();
        result = co_await std::move(running);
        loop.quit();
    };
    QCoro::Task<> running = runner();
    // A QCoro task starts running at the call. If it finished without waiting, quit was called
    // before the loop began and had no effect, and exec would then never return.
    if (!running.isReady())
        loop.exec();
    return result;
}

} // namespace

// Returns 2 for bad arguments or addresses, before anything is sent, and otherwise the 0, 1 or 3
// of ProviderCheck::run.
int checkCommand(int argc, char* argv[], const std::vector<std::string>& args)
{
    std::map<std::string, std::string> opts;
    if (args.empty() || !options(args, 1, opts) || !opts.count("user") || !opts.count("pass")) {
        std::fputs("usage: velmora-tool check URL --user U --pass P [--guide URL]\n", stderr);
        return 2;
    }
    // Created before the check, because the event loop and the network classes need an application
    // object.
    QCoreApplication app(argc, argv);
    const ServerAddress server = ServerAddress::server(QString::fromStdString(args[0]));
    // Without --guide the lookup yields an empty text; the guide step falls back to the account's
    // own address when the resulting url is empty.
    const ServerAddress guide = ServerAddress::guide(QString::fromStdString(opts["guide"]));
    if (!server.ok() || !guide.ok()) {
        // When both addresses are wrong, only the server's problem is printed.
        std::fprintf(stderr, "velmora-tool: %s\n",
                     qPrintable(server.ok() ? guide.problem : server.problem));
        return 2;
    }
    ProviderCheck check(server.url, QString::fromStdString(opts["user"]),
                        QString::fromStdString(opts["pass"]), guide.url);
    return runToEnd(check);
}

} // namespace velmora::tool
