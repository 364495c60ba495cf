/*
 * Covers the catalogue search index from a provider's JSON answer to a search hit. The first tests
 * work on values alone: buildRows turns an answer into rows, writeIndexFile and readIndexFile take
 * rows to disk and back, and search matches a query against their keys. The fixture tests then
 * drive the shared XtreamService against a local test server, whose request log shows what was
 * downloaded and whose fault settings delay or break an answer. That service outlives each test,
 * so SetUp points it at a new folder and invalidates the catalogue first.
 */
#include "catalogue.h"
#include "core/catalogue_index/index_rows.h"
#include "core/services/search_service.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "faults.h"
#include "support/await.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace velmora;
using index::Kind;

namespace {

// The slash in the password is deliberate: it goes into the stream addresses as it stands, so the
// account part spans three path segments, "user/pa/ss", and cannot be found by counting slashes.
const index::Account kAccount{"http://h:8080", "user", "pa/ss"};

// Pins the column order that the other tests index by number: id, lower-case search key, title,
// image, stream address, category ids.
TEST(IndexRows, MappingTable)
{
    // The first title is plain, with a name to trim. The second has a text id, a null name, a
    // relative image and no extension, which give an empty title, no image and ".mp4". The last
    // two probe odd ids.
    const auto movies = index::buildRows(
        R"([{"stream_id":1,"name":"  Dune ","stream_icon":"http://p/1.jpg","category_id":5,
             "container_extension":"mkv"},
            {"stream_id":"2","name":null,"stream_icon":"/rel.jpg","category_id":""},
            {"stream_id":3.5},
            {"name":"No id","category_id":null}])",
        Kind::Movies, kAccount);
    // A title without an id still makes a row, so positions in the answer and in the rows agree.
    ASSERT_EQ(movies.size(), 4u);
    EXPECT_EQ(movies[0].toRow(), (index::Row{"1", "dune", "Dune", "http://p/1.jpg",
                                             "http://h:8080/movie/user/pa/ss/1.mkv", "5"}));
    EXPECT_EQ(movies[1].toRow(),
              (index::Row{"2", "", "", "", "http://h:8080/movie/user/pa/ss/2.mp4", ""}));
    // An id is the text of whatever the JSON holds: 3.5 is not rounded, and an absent id becomes
    // the word "null".
    EXPECT_EQ(movies[2][0], "3.5");
    EXPECT_EQ(movies[3][0], "null");
    // A series takes its id from "series_id" and its image from "cover". Its stream address stays
    // empty.
    const auto series = index::buildRows(R"([{"series_id":9,"name":"Show","cover":"http://c"}])",
                                         Kind::Series, kAccount);
    EXPECT_EQ(series[0].toRow(), (index::Row{"9", "show", "Show", "http://c", "", ""}));
    // The top level must be an array; an object, as an error answer might be, is refused rather
    // than read as an empty catalogue.
    EXPECT_THROW(index::buildRows(R"({"a":1})", Kind::Movies, kAccount), index::IndexError);

    // A title in several categories: "category_id" first, then the others of
    // "category_ids" as numbers, texts or one text, each once.
    const struct
    {
        // A JSON fragment spliced in after "stream_id":1, so it carries its own keys but no
        // leading comma.
        const char* fields;
        const char* category;
    } categories[] = {
        {R"("category_id":"12","category_ids":[12,14])", "12,14"},
        {R"("category_ids":["7", 8],"category_id":null)", "7,8"},
        {R"("category_id":"3","category_ids":"3,9")", "3,9"},
        {R"("category_id":"","category_ids":[5])", "5"},
        {R"("category_id":4,"category_ids":null)", "4"},
        {R"("category_id":4,"category_ids":[null,{},[1],""])", "4"},
    };
    for (const auto& c : categories) {
        // For the fifth case this makes [{"stream_id":1,"category_id":4,"category_ids":null}],
        // which gives "4".
        const auto rows = index::buildRows(std::string(R"([{"stream_id":1,)") + c.fields + "}]",
                                           Kind::Movies, kAccount);
        EXPECT_EQ(rows[0][5], c.category) << c.fields;
    }
    // One element that is not an object fails the whole answer, even after a good title.
    EXPECT_THROW(index::buildRows(R"([{"stream_id":1}, 7])", Kind::Movies, kAccount),
                 index::IndexError);

    // 60,000 ids, each listed twice, are each kept once, in their order (one
    // pass with a set: a scan per id took seconds).
    std::string ids, expected = "7";
    // i % 30000 + 7 runs from 7 to 30006 and then once more, so the second half holds nothing but
    // repeats.
    for (int i = 0; i < 60000; ++i) {
        const std::string id = std::to_string(i % 30000 + 7);
        ids += (i ? "," : "") + id;
        // "7" already opens the expected text because it is also the "category_id", which comes
        // first; only the first round adds to it.
        if (i < 30000 && id != "7")
            expected += "," + id;
    }
    const auto many =
        index::buildRows(R"([{"stream_id":1,"category_id":"7","category_ids":[)" + ids + "]}]",
                         Kind::Movies, kAccount);
    EXPECT_EQ(many[0][5], expected);

    // Nested past any real answer: refused before anything is built.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(
        index::buildRows(R"([{"stream_id":1,"name":)" + deep + "}]", Kind::Movies, kAccount),
        index::IndexError);
}

// Large answers are parsed a piece at a time, cut between elements; titles
// that look like a place to cut ("},{" inside a string) must not be cut.
TEST(IndexRows, LargeAnswersComeThroughWhole)
{
    std::string answer = "[";
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        // Nothing goes before the first title. After that, a bare comma separates most titles and
        // every third one gets spaces and a line break around it, so a cut has to cope with both
        // forms.
        answer += i ? (i % 3 ? "," : " ,\n  ") : "";
        // Title 5 is named T5 },{"x"} , { end. Its escaped quotes also catch a scanner that takes
        // \" for the end of the string.
        answer += R"({"stream_id":)" + std::to_string(i) + R"(,"name":"T)" + std::to_string(i) +
                  R"( },{\"x\"} , { end","category_id":"c"})";
    }
    answer += "]";
    // Guards the premise: 20,000 titles of some 70 characters each. Fewer or shorter ones might no
    // longer be parsed in pieces.
    ASSERT_GT(answer.size(), 1'000'000u);
    const index::Rows rows = index::buildRows(answer, Kind::Movies, kAccount);
    ASSERT_EQ(rows.size(), size_t(count));
    // Both ends and one place inside: a title lost or doubled at a cut would shift the later ids
    // away from their positions.
    for (int i : {0, 1, 4999, count - 1}) {
        EXPECT_EQ(rows[size_t(i)][0], std::to_string(i));
        EXPECT_EQ(rows[size_t(i)][2], "T" + std::to_string(i) + R"( },{"x"} , { end)");
    }

    // The same rows go through a file, which must cope with their size and with the quotes in the
    // names.
    QTemporaryDir dir;
    const std::string path = dir.filePath("idx.json").toStdString();
    ASSERT_TRUE(index::writeIndexFile(path, rows, kAccount));
    EXPECT_EQ(index::readIndexFile(path, kAccount), rows);

    // Broken far from the start: the whole answer fails, not just its end.
    std::string broken = answer;
    // 1,000 characters before the end is about a dozen titles, so nearly the whole answer has been
    // read by the time the stray quote turns up.
    broken.insert(broken.size() - 1000, "\"");
    EXPECT_THROW(index::buildRows(broken, Kind::Movies, kAccount), index::IndexError);
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read back.
    std::ofstream(path) << std::string(answer).replace(answer.size() / 2, 1, "!");
    EXPECT_EQ(index::readIndexFile(path, kAccount), std::nullopt);
}

TEST(IndexRows, FilesHoldNoCredentialsAndReadBackWhole)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("idx.json").toStdString();
    // Three kinds of address: one of the account itself, one of another host, and none. They are
    // kept differently but must read back alike.
    const index::Rows rows{{"1", "a", "A", "", "http://h:8080/movie/user/pa/ss/1.mkv", "5"},
                           {"2", "b \"q\"", "B", "", "http://other/2.mp4", ""},
                           {"3", "c", "C", "", "", "7"}};
    ASSERT_TRUE(index::writeIndexFile(path, rows, kAccount));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The account's own address is shortened to its last part, "1.mkv", and readIndexFile puts the
    // server, user and password back from the account it is given.
    EXPECT_FALSE(text.contains("pa/ss"));
    EXPECT_TRUE(text.contains("\"1.mkv\""));
    EXPECT_EQ(index::readIndexFile(path, kAccount), rows);
    // Cut off in the middle of a row, as a half-written file would be: the reader returns nothing
    // instead of the rows before the break.
    std::ofstream(path) << "[[1,2],[\"x\"";
    EXPECT_EQ(index::readIndexFile(path, kAccount), std::nullopt);
}

// Only "http://" and "https://" make a kept address whole: a title whose id
// starts with "http" still plays from the account's movie address, and an
// address that only starts like the account's comes back from the file as it
// went in.
TEST(IndexRows, StreamAddressesComeBackFromTheFileAsTheyWent)
{
    const std::string movies = "http://h:8080/movie/user/pa/ss/";
    // The id "http5" gives the file part "http5.mkv", which a test for "http" alone would take for
    // a whole address.
    const index::Rows built =
        index::buildRows(R"([{"stream_id":"http5","name":"x","container_extension":"mkv"}])",
                         Kind::Movies, kAccount);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].streamUrl(), movies + "http5.mkv");

    QTemporaryDir dir;
    const std::string path = dir.filePath("idx.json").toStdString();
    const index::Rows rows{{"1", "a", "A", "", movies + "http://i/a.jpg", ""},
                           {"2", "b", "B", "", movies, ""},
                           {"3", "c", "C", "", movies + "https5.mp4", ""}};
    for (const index::Rows& written : {built, rows}) {
        ASSERT_TRUE(index::writeIndexFile(path, written, kAccount));
        EXPECT_EQ(index::readIndexFile(path, kAccount), written);
    }
}

// A search returns at most 1,000 hits: up to 500 movies first, then series in the places left
// over. With 100 movies and 2,000 series that makes 100 and 900.
TEST(IndexSearch, OrderAndCaps)
{
    // Rows that share one title and differ only in their id, so a matching query hits the whole
    // list and just the caps limit the result.
    const auto rows = [](int count, const std::string& title) {
        index::Rows list;
        for (int i = 0; i < count; ++i)
            list.append({std::to_string(i), index::lowerCase(title), title, "", "", ""});
        return list;
    };
    const struct
    {
        int movies, series;
        size_t expectMovies, expectSeries;
    } cases[] = {{800, 800, 500, 500}, {100, 2000, 100, 900}, {0, 5, 0, 5}};
    for (const auto& c : cases) {
        const auto movies = rows(c.movies, "The Matrix");
        const auto series = rows(c.series, "Matrix Files");
        // The query is trimmed and its case ignored, so it finds "The Matrix" and "Matrix Files"
        // alike.
        const auto hits = index::search(movies, series, "  MATRIX ");
        size_t m = 0, s = 0;
        for (const auto& hit : hits)
            (hit.kind == Kind::Movies ? m : s)++;
        EXPECT_EQ(m, c.expectMovies);
        EXPECT_EQ(s, c.expectSeries);
        if (!hits.empty()) {
            // Movies lead the result whenever there are some; with none, the series start it.
            EXPECT_EQ(hits.front().kind, c.movies ? Kind::Movies : Kind::Series);
        }
    }
    const auto mixed = rows(3, "Another Title");
    // A match may start inside a word and run across a space: "ther ti" lies within "Another
    // Title".
    EXPECT_EQ(index::search(mixed, {}, "ther ti").size(), 3u);
    // A blank query finds nothing; as an empty text it would otherwise be part of every title.
    EXPECT_TRUE(index::search(mixed, {}, "   ").empty());
}

// Case and accents are set aside the Unicode way, on both sides, and the
// catalogue order stays.
TEST(IndexSearch, FoldsCaseAndAccents)
{
    index::Rows movies;
    // A title's position is its id in the cases below. Ł and ø have no Unicode decomposition into
    // a base letter and an accent, and ß becomes two letters, so stripping accents alone would not
    // find them.
    const char* titles[] = {"Amélie",          "été indien", "ÉTÉ",
                            "Łódź Nights",     "Die Straße", "Crème brûlée",
                            "CAFÉ NOIR",       "Naïve",      "Ｆｕｌｌ Ｗｉｄｔｈ",
                            "Søren's Journey", "plain"};
    for (size_t i = 0; i < std::size(titles); ++i)
        movies.append({std::to_string(i), index::lowerCase(titles[i]), titles[i], "", "", ""});
    // "é" folds to a plain "e", so it also finds "Die Straße" (4), "Naïve" (7) and "Søren's
    // Journey" (9), but not "Łódź Nights" (3). A lone combining accent folds to nothing and then
    // finds nothing, like a blank query.
    const struct
    {
        const char* query;
        std::vector<std::string> ids;
    } cases[] = {
        {"amelie", {"0"}},       {"AMÉLIE", {"0"}}, {"ete", {"1", "2"}},
        {"ÉTÉ", {"1", "2"}},     {"lodz", {"3"}},   {"strasse", {"4"}},
        {"creme brulee", {"5"}}, {"café", {"6"}},   {"naive", {"7"}},
        {"full width", {"8"}},   {"soren", {"9"}},  {"é", {"0", "1", "2", "4", "5", "6", "7", "9"}},
        {"\u0301", {}},          {"plainer", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ids;
        for (const auto& hit : index::search(movies, {}, c.query))
            ids.emplace_back(hit.row[0]);
        // Comparing whole lists checks the order of the hits as well as which ones there are.
        EXPECT_EQ(ids, c.ids) << c.query;
    }
}

// Rows taken back while a build retries a piece leave no key behind.
TEST(IndexSearch, TakenBackRowsAreNotFound)
{
    index::Rows rows;
    rows.append({"1", "alpha", "Alpha", "", "", ""});
    rows.append({"2", "beta", "Beta", "", "", ""});
    // Keeps "Alpha" only. The next row takes the place "Beta" had, so a leftover key would either
    // still match or point at the wrong row.
    rows.truncate(1);
    rows.append({"3", "gamma", "Gamma", "", "", ""});
    EXPECT_TRUE(index::search(rows, {}, "beta").empty());
    ASSERT_EQ(index::search(rows, {}, "gamma").size(), 1u);
    EXPECT_EQ(index::search(rows, {}, "gamma").front().row[0], "3");
    // "a" is in "alpha" and "gamma"; a key left from "beta" would make it three.
    EXPECT_EQ(index::search(rows, {}, "a").size(), 2u);
}

TEST(IndexProgressText, SaysWhatTheIndexIsDoing)
{
    using Step = IndexProgress::Step;
    const struct
    {
        // In order: step, list, bytes received, bytes in all (-1 if unknown), titles read so far,
        // and titles of the list before. The estimate scales titles by bytes: 25,000 from 1 of 4
        // million bytes means 100,000, and with 300,000 movies before them 400,000 in all. Once
        // the bytes are complete, the estimate is left out.
        IndexProgress::State state;
        QString text;
    } cases[] = {
        {{}, ""},
        {{Step::Reading, Kind::Movies, 0, 5000, 0, 0}, "Reading the search index…"},
        {{Step::Downloading, Kind::Movies, 0, -1, 0, 0}, "Downloading the movie list…"},
        {{Step::Downloading, Kind::Movies, 12400000, -1, 0, 0},
         "Downloading the movie list… 12.4 MB"},
        {{Step::Downloading, Kind::Series, 2100000, 8400000, 0, 300000},
         "Downloading the series list… 2.1 of 8.4 MB"},
        // 120,000 titles from 2/5 of the answer: about 300,000 in all.
        {{Step::Building, Kind::Movies, 30800000, 77000000, 120000, 0},
         "Building the search index… 120,000 of 300,000 titles"},
        // The series after 300,000 movies.
        {{Step::Building, Kind::Series, 1000000, 4000000, 25000, 300000},
         "Building the search index… 325,000 of 400,000 titles"},
        {{Step::Building, Kind::Series, 4000000, 4000000, 100000, 300000},
         "Building the search index… 400,000 titles"},
        {{Step::Building, Kind::Movies, 100, 1000, 12, 0},
         "Building the search index… 12 of 120 titles"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndexProgress::describe(c.state), c.text) << c.text.toStdString();
}

// Runs the shared service against a test server of its own with an index folder of its own.
class CatalogueIndexTest : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    QTemporaryDir folder;
    XtreamService* service = XtreamService::instance();

    // The service is a singleton, so account, folder and rows of the test before are still set.
    // Invalidation comes last because it clears the rows in memory and deletes the index files of
    // the folder in use.
    void SetUp() override
    {
        XtreamSession::instance()->configure(QString::fromStdString(peers->baseUrl()), "demo",
                                             "demo");
        service->setIndexFolder(folder.path());
        service->invalidateCatalog();
    }
    // Counts the logged requests whose "action" equals the given one; a request without an action
    // adds 0.
    size_t downloads(const char* action)
    {
        size_t n = 0;
        for (const auto& request : peers->requests()) {
            const auto it = request.query.find("action");
            n += it != request.query.end() && it->second == action;
        }
        return n;
    }
    // Makes an index file look `hours` old by moving its modification time back. The file must
    // exist and be open for setFileTime to work.
    void age(Kind kind, int hours)
    {
        QFile f(service->indexPath(kind));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-hours * 3600),
                                  QFileDevice::FileModificationTime));
    }
};

TEST_F(CatalogueIndexTest, BuildsOnceAndServesCategories)
{
    auto first = service->ensureSearchIndex();
    auto second = service->ensureSearchIndex(); // joins the first
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_TRUE(service->indexReady());
    // Two calls, yet one download of each list: the second call waited for the build already
    // running.
    EXPECT_EQ(downloads("get_vod_streams"), 1u);
    EXPECT_EQ(downloads("get_series"), 1u);
    EXPECT_EQ(service->vodIndex().size(), peers->catalogue().movies().size());
    QFile file(service->indexPath(Kind::Movies));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The test account is "demo" with password "demo", so this path would give both away. The
    // items below have it again, completed from the session.
    EXPECT_FALSE(file.readAll().contains("/movie/demo/demo/"));

    const auto items = service->itemsForCategory("100", Kind::Movies);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_TRUE(items.first().streamUrl.startsWith(QString::fromStdString(peers->baseUrl()) +
                                                   "/movie/demo/demo/"));
    // A row asks for the first few only.
    ASSERT_GE(items.size(), 2);
    // The limit takes from the front of the same order, and one larger than the category returns
    // the whole category.
    EXPECT_EQ(service->itemsForCategory("100", Kind::Movies, 2), items.first(2));
    EXPECT_EQ(service->itemsForCategory("100", Kind::Movies, 100000), items);
    const auto results = test::await(SearchService::instance()->search(
        QString::fromStdString(peers->catalogue().movies().front().name).toUpper()));
    EXPECT_FALSE(results.items.isEmpty());

    service->invalidateCatalog();
    // Invalidation takes effect at once, in memory and on disk, with nothing to await.
    EXPECT_TRUE(service->itemsForCategory("100", Kind::Movies).isEmpty());
    EXPECT_FALSE(QFile::exists(service->indexPath(Kind::Movies)));
}

TEST_F(CatalogueIndexTest, FreshnessRules)
{
    test::await(service->ensureSearchIndex());
    service->invalidateCatalog();
    // invalidate deleted the files: write them again, then age them.
    test::await(service->ensureSearchIndex());
    // Brings back the state of a new start: files on disk, nothing in memory. The bytes are read
    // first because invalidation deletes the files. Writing them back also makes them new, so
    // age() has to come after this, and the cleared log lets each part count its own downloads.
    const auto reset = [&] {
        peers->clearRequests();
        // Forget the in-memory index but keep the files.
        const QByteArray vod = [&] {
            QFile f(service->indexPath(Kind::Movies));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const QByteArray series = [&] {
            QFile f(service->indexPath(Kind::Series));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        service->invalidateCatalog();
        for (const auto& [kind, bytes] :
             {std::pair{Kind::Movies, vod}, std::pair{Kind::Series, series}}) {
            QFile f(service->indexPath(kind));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
    };
    reset();
    // The two lists age separately: the younger file is read while only the older one is fetched
    // again.
    age(Kind::Movies, 23);
    age(Kind::Series, 25);
    test::await(service->ensureSearchIndex());
    EXPECT_EQ(downloads("get_vod_streams"), 0u) << "23 hours old: used";
    EXPECT_EQ(downloads("get_series"), 1u) << "25 hours old: downloaded again";

    reset();
    {
        QFile f(service->indexPath(Kind::Movies));
        f.open(QIODevice::WriteOnly);
        // "[]" is valid JSON, so its size is the only thing that rules it out.
        f.write("[]");
    }
    test::await(service->ensureSearchIndex());
    EXPECT_EQ(downloads("get_vod_streams"), 1u) << "100 bytes or less: never used";

    reset();
    {
        QFile f(service->indexPath(Kind::Movies));
        f.open(QIODevice::WriteOnly);
        // Long enough to pass the size check, so it is the parser that turns it down. The list is
        // then downloaded instead of failing the build.
        f.write(QByteArray(200, '[')); // corrupt
    }
    test::await(service->ensureSearchIndex());
    EXPECT_EQ(downloads("get_vod_streams"), 1u);
    EXPECT_TRUE(service->indexReady());
}

TEST_F(CatalogueIndexTest, InvalidationDuringABuildDiscardsIt)
{
    // Holds the series answer back for 400 ms; the wait of 150 ms below ends well inside that
    // time.
    peers->faults().set("/player_api.php?action=get_series", "delay:400");
    auto building = service->ensureSearchIndex();
    test::settle(150); // the movie list is in, the series list is on its way
    service->invalidateCatalog();
    // The discarded build ends normally: its caller gets no exception and has to ask indexReady().
    test::await(std::move(building));
    EXPECT_FALSE(service->indexReady());
    EXPECT_TRUE(service->vodIndex().empty());
    EXPECT_TRUE(service->seriesIndex().empty());
    // The series list arrives after the invalidation and must not be written, or the next start
    // would take it for a current index.
    EXPECT_FALSE(QFile::exists(service->indexPath(Kind::Series)));
    peers->faults().clear();
    test::await(service->ensureSearchIndex());
    EXPECT_TRUE(service->indexReady());
}

// After an invalidation (another account, a refresh) while a build runs, the
// next call does not join the old build: it builds anew, and is ready.
TEST_F(CatalogueIndexTest, ACallAfterAnInvalidationBuildsAnew)
{
    peers->faults().set("/player_api.php?action=get_series", "delay:400");
    auto stale = service->ensureSearchIndex();
    test::settle(150);
    service->invalidateCatalog();
    // Lifts the delay before the refresh, so its own requests are answered without it.
    peers->faults().clear();
    test::await(service->refreshCatalog());
    EXPECT_TRUE(service->indexReady()) << "the refresh reports its own build";
    EXPECT_FALSE(service->vodIndex().empty());
    EXPECT_FALSE(service->seriesIndex().empty());
    // Letting the old build end after the new one is ready shows that its clean-up removes neither
    // the new files nor leaves a partial one.
    test::await(std::move(stale));
    EXPECT_TRUE(QFile::exists(service->indexPath(Kind::Movies)));
    EXPECT_TRUE(QFile::exists(service->indexPath(Kind::Series)));
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.part"}).isEmpty());
}

TEST_F(CatalogueIndexTest, FailuresLeaveTheIndexNotReady)
{
    peers->faults().set("/player_api.php?action=get_series", "status:500");
    // Unlike an invalidated build, a failed download reaches the caller as an exception.
    EXPECT_ANY_THROW(test::await(service->ensureSearchIndex()));
    EXPECT_FALSE(service->indexReady());
    // The building flag must drop after a failure, or later calls would wait for a build that has
    // ended.
    EXPECT_FALSE(service->indexBuilding());
    peers->faults().clear();
    // A successful status with an object in place of a list: the failure now comes from building
    // the rows, not from the request.
    peers->faults().setAnswer("/player_api.php?action=get_series", 200, R"({"error":1})");
    EXPECT_ANY_THROW(test::await(service->ensureSearchIndex()));
    peers->faults().clear();
    test::await(service->ensureSearchIndex());
    EXPECT_TRUE(service->indexReady());
}

} // namespace
