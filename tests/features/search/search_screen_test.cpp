#include "catalogue.h"
#include "faults.h"
#include "features/search/screens/search_screen.h"
#include "support/qml_test_support.h"
#include "support/screens_fixture.h"

#include <QCoroTimer>
#include <QSet>
#include <QtTest/QTest>

using namespace velmora;

namespace {

// Searches that answer when the test says so, to finish them in any order.
struct ManualSearch
{
    // In the order asked, repeats included, so both the count and the last query can be checked.
    QStringList asked;
    // Both are keyed by the query's text. A failing query must be released as well, or it waits
    // like the others and never throws.
    QSet<QString> released, failing;

    SearchScreen::SearchFunction function()
    {
        // The function keeps a bare pointer to this object, which must therefore outlive every
        // search started through it.
        return [this](QString query) { return answer(this, std::move(query)); };
    }
    void releaseAll()
    {
        for (const QString& query : asked)
            released.insert(query);
        test::settle(50);
    }

private:
    // Static, with all it needs passed as parameters: those live in the coroutine's own frame, so
    // a suspended search does not depend on the function object that started it.
    static QCoro::Task<SearchResults> answer(ManualSearch* self, QString query)
    {
        self->asked.append(query);
        // Looks again every 5 ms, so the 50 ms settles in the tests leave time for several looks
        // after a release.
        while (!self->released.contains(query))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (self->failing.contains(query))
            throw std::runtime_error("the index cannot be built");
        SearchResults results;
        results.items.append(
            {query + "-1", "Movie " + query, ContentKind::Movie, std::nullopt, "http://s/1.mp4"});
        results.items.append(
            {query + "-2", "Series " + query, ContentKind::Series, std::nullopt, std::nullopt});
        co_return results;
    }
};

class SearchScreenTest : public test::ScreensTest
{
protected:
    // A member of the fixture, not a local of the test, so it is still there when the test's
    // screen has been destroyed.
    ManualSearch manual;

    void TearDown() override
    {
        // Searches a test left waiting would go on polling this fixture's sets; they are let
        // finish before anything is torn down.
        manual.releaseAll();
        ScreensTest::TearDown();
    }

    static QStringList titles(SearchScreen& screen)
    {
        QStringList out;
        for (const SearchResultItem& item : screen.results()->items())
            out.append(item.title);
        return out;
    }

    // A piece of the first movie's title that the catalogue's titles hold.
    std::string aMovieTitlePiece()
    {
        for (const auto& movie : peers->catalogue().movies())
            if (movie.name.size() >= 8 && movie.name.find_first_of("\t\n ") != 0)
                return movie.name.substr(0, 6);
        return {};
    }
};

TEST_F(SearchScreenTest, OneSearchAfterThePauseAndOnlyTheAnswerTheFieldStillAsksFor)
{
    SearchScreen screen;
    screen.setServices(services());
    screen.setSearch(manual.function());

    // Three changes within one pause must lead to a single search, for the last text.
    for (const char* text : {"m", "ma", "mat"})
        screen.setText(text);
    EXPECT_TRUE(screen.searching());
    EXPECT_TRUE(screen.typingPauseRunning());
    EXPECT_TRUE(manual.asked.isEmpty()) << "nothing is asked while the user types";
    // Called directly instead of waiting for the timer, which keeps the test quick and its order
    // certain.
    screen.typingPauseOver();
    EXPECT_EQ(manual.asked, QStringList{"mat"});

    // A newer search overtakes it: the older answer, arriving last, is dropped.
    screen.setText("matr");
    screen.typingPauseOver();
    manual.released.insert("matr");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.searching(); }, 2000));
    EXPECT_EQ(titles(screen), (QStringList{"Movie matr", "Series matr"}));
    // "mat" was asked first and is answered last; its hits must not replace those of "matr".
    manual.released.insert("mat");
    test::settle(50);
    EXPECT_EQ(titles(screen), (QStringList{"Movie matr", "Series matr"}));

    // An answer that arrives while the field says something else is not shown.
    screen.setText("matri");
    screen.typingPauseOver();
    // "matrix" is never released, so the screen stays searching even if the real pause runs out
    // during the settle.
    screen.setText("matrix");
    manual.released.insert("matri");
    test::settle(50);
    EXPECT_TRUE(screen.searching());

    // Spaces alone are an empty query: back to idle at once, nothing asked.
    const qsizetype asked = manual.asked.size();
    screen.setText("   ");
    EXPECT_EQ(screen.query(), "");
    EXPECT_FALSE(screen.searching());
    EXPECT_FALSE(screen.typingPauseRunning());
    EXPECT_EQ(screen.results()->rowCount(), 0);
    // Even a pause that ends now must not send the empty query.
    screen.typingPauseOver();
    EXPECT_EQ(manual.asked.size(), asked);

    // The field's text is asked for trimmed.
    screen.setText("  neo ");
    screen.typingPauseOver();
    EXPECT_EQ(manual.asked.back(), "neo");
}

TEST_F(SearchScreenTest, AFailedSearchStopsWaitingAndKeepsTheHitsShown)
{
    SearchScreen screen;
    screen.setServices(services());
    screen.setSearch(manual.function());
    screen.setText("neo");
    screen.typingPauseOver();
    manual.released.insert("neo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.searching(); }, 2000));

    // The hits of "neo" are on screen by now, so the failure has something to keep.
    manual.failing.insert("neon");
    screen.setText("neon");
    screen.typingPauseOver();
    manual.released.insert("neon");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.searching(); }, 2000));
    EXPECT_EQ(titles(screen), (QStringList{"Movie neo", "Series neo"}));
}

TEST_F(SearchScreenTest, OpensTheHitsPage)
{
    SearchScreen screen;
    screen.setServices(services());
    screen.setSearch(manual.function());
    // The space in the query ends up in the ids, which shows that they are percent-encoded in the
    // route; the kind of the hit picks /movies/ or /series/.
    screen.setText("a b");
    screen.typingPauseOver();
    manual.released.insert("a b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.results()->rowCount() == 2; }, 2000));
    screen.open(0);
    screen.open(1);
    screen.open(2); // none there
    EXPECT_EQ(pushed, (QStringList{"/movies/a%20b-1", "/series/a%20b-2"}));
}

// The real index: built from the stand-in provider on the first search.
TEST_F(SearchScreenTest, TheFirstSearchShowsTheBuildAndTheMoviesBeforeTheSeries)
{
    const std::string piece = aMovieTitlePiece();
    ASSERT_FALSE(piece.empty());
    // The series list is held back far longer than the movie list, which leaves time to observe
    // the state with movies alone.
    peers->faults().set("/player_api.php?action=get_vod_streams", "delay:600");
    peers->faults().set("/player_api.php?action=get_series", "delay:2500");
    SearchScreen screen;
    screen.setServices(services());
    screen.setText(QString::fromStdString(piece));
    screen.typingPauseOver();

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screen.progressText().startsWith("Downloading the movie list"); }, 2000))
        << screen.progressText().toStdString();
    // The movies are indexed; the series are still on their way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.partial(); }, 3000));
    EXPECT_TRUE(screen.searching());
    EXPECT_TRUE(screen.progressText().startsWith("Downloading the series list"))
        << screen.progressText().toStdString();
    // A copy, because the model's own list changes when the full answer arrives.
    const QList<SearchResultItem> early = screen.results()->items();
    ASSERT_FALSE(early.isEmpty());
    for (const SearchResultItem& item : early)
        EXPECT_EQ(item.kind, ContentKind::Movie);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.searching(); }, 8000));
    EXPECT_FALSE(screen.partial());
    EXPECT_EQ(screen.progressText(), "");
    // The series may add hits or none, but the full answer must not be shorter than the partial
    // one, and its first hit must stay in place.
    EXPECT_GE(screen.results()->rowCount(), early.size());
    EXPECT_EQ(screen.results()->items().front().id, early.front().id);
}

// The index cannot be built: "No results", and the next change tries again.
TEST_F(SearchScreenTest, AnIndexThatCannotBeBuiltIsTriedAgainOnTheNextChange)
{
    const std::string piece = aMovieTitlePiece();
    // Only the series list fails; the movie list is served, yet no rows may remain once the search
    // has ended.
    peers->faults().set("/player_api.php?action=get_series", "status:500");
    SearchScreen screen;
    screen.setServices(services());
    screen.setText(QString::fromStdString(piece));
    screen.typingPauseOver();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.searching(); }, 8000));
    EXPECT_EQ(screen.results()->rowCount(), 0);

    peers->faults().clear();
    // Upper case makes this a different text, and so a change, while it still matches the same
    // titles.
    screen.setText(QString::fromStdString(piece).toUpper());
    screen.typingPauseOver();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.searching(); }, 8000));
    EXPECT_GT(screen.results()->rowCount(), 0);
}

} // namespace
