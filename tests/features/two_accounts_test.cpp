// Two providers, one after the other in the same run: nothing of the first
// account reaches the second, in memory, on disk or in a stream address; and a
// sign-in that fails leaves the account in use as it was.
#include "catalogue.h"
#include "core/net/errors.h"
#include "core/services/auth_service.h"
#include "core/services/content_cache.h"
#include "core/services/epg_guide.h"
#include "core/services/search_service.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/widgets/lazy_category_row.h"
#include "support/await.h"
#include "support/peers_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The two panels differ in their seed alone, which is enough to give them different movies, so a
// title from one can be told from a title of the other.
peers::PeersOptions panel(std::uint64_t seed)
{
    peers::PeersOptions options;
    options.seed = seed;
    options.media = false;
    return options;
}

// The services are singletons that outlive each test, so the fixture signs out before and after.
// Members are built in the order declared: the panels must stand above the base addresses read
// from them.
class TwoAccountsTest : public ::testing::Test
{
protected:
    test::RunningPeers panelA{panel(1)};
    test::RunningPeers panelB{panel(2)};
    QString baseA = QString::fromStdString(panelA->baseUrl());
    QString baseB = QString::fromStdString(panelB->baseUrl());
    QTemporaryDir indexFolder;
    XtreamService* catalogue = XtreamService::instance();
    XtreamSession* session = XtreamSession::instance();

    void SetUp() override
    {
        test::await(AuthService::instance()->logout());
        catalogue->setIndexFolder(indexFolder.path());
    }
    void TearDown() override
    {
        test::await(AuthService::instance()->logout());
        // The catalogue lets go of the folder here, because the temporary directory is deleted
        // with the fixture right after this.
        catalogue->setIndexFolder({});
    }

    void signIn(const QString& base, const QString& user, const QString& password)
    {
        test::await(AuthService::instance()->loginAt(base, std::nullopt, user, password));
    }
    // Gives the message of the UserError that the sign-in throws, or an empty string when it
    // succeeds, so an unexpected success fails the comparison with the expected text. Any other
    // exception passes through and fails the test.
    QString signInFailure(const QString& base, const QString& user, const QString& password)
    {
        try {
            signIn(base, user, password);
        } catch (const UserError& error) {
            return error.message();
        }
        return {};
    }
    // Counts the requests with this action since the panel started or since clearRequests was last
    // called. The test for end() comes first, so a request without an action adds 0.
    static size_t asked(test::RunningPeers& peers, const char* action)
    {
        size_t n = 0;
        for (const auto& request : peers->requests()) {
            const auto it = request.query.find("action");
            n += it != request.query.end() && it->second == action;
        }
        return n;
    }
    // What a row of the home screen shows for a category.
    static QList<ContentItem> row(const QString& categoryId)
    {
        // The widget is new on every call, so whatever a second call finds ready can only come
        // from state shared between rows, which is what the test wants to catch.
        LazyCategoryRow made;
        made.setInputs(categoryId, QStringLiteral("Row"), ContentKind::Movie);
        made.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !made.loading(); }, 10000));
        return made.items()->items();
    }
    // Looks the id up as text among the panel's movies. An unknown id gives an empty name, which
    // then fails against any real title.
    static std::string nameOf(test::RunningPeers& peers, const QString& id)
    {
        for (const auto& movie : peers->catalogue().movies())
            if (QString::number(movie.id) == id)
                return movie.name;
        return {};
    }
    void guideLoadedFrom(const QString& url)
    {
        EpgGuide* guide = EpgGuide::instance();
        // Both conditions are needed: loaded() alone could still be true of an earlier guide while
        // the next one is being fetched. The address check then tells whose guide it is.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !guide->loading() && guide->loaded(); }, 20000));
        EXPECT_EQ(guide->loadedUrl(), url);
    }
};

TEST_F(TwoAccountsTest, TheSecondAccountSeesOnlyItsOwn)
{
    // The first account: its categories, a row, the index and the guide.
    signIn(baseA, "demo", "demo");
    const QString guideA = session->xmltvUrl();
    const QList<Category> categoriesA =
        test::await(catalogue->cachedCategories(ContentKind::Movie));
    ASSERT_FALSE(categoriesA.isEmpty());
    // The same category id is later asked of the second panel. An entry left behind under that id
    // would therefore show the first account's films there.
    const QString category = categoriesA.first().id;
    const QList<ContentItem> rowA = row(category);
    ASSERT_FALSE(rowA.isEmpty());
    test::await(catalogue->ensureSearchIndex());
    ASSERT_TRUE(catalogue->indexReady());
    guideLoadedFrom(guideA);
    const QString filmA = rowA.first().title;

    test::await(AuthService::instance()->logout());
    EXPECT_EQ(ContentCache::instance()->categories(ContentKind::Movie), std::nullopt);
    EXPECT_FALSE(LazyCategoryRow::cached("vod:" + category));
    EXPECT_FALSE(catalogue->indexReady());
    EXPECT_TRUE(catalogue->vodIndex().empty());
    EXPECT_FALSE(EpgGuide::instance()->loaded());

    // The second account, on another panel: everything is asked of it and
    // every address is its own.
    signIn(baseB, "viewer", "Zq8vT3xK");
    const QString prefixB = baseB + "/movie/viewer/Zq8vT3xK/";
    test::await(catalogue->cachedCategories(ContentKind::Movie));
    // Exactly one request: 0 would mean that the first account's categories were served again.
    EXPECT_EQ(asked(panelB, "get_vod_categories"), 1u);
    const QList<ContentItem> rowB = row(category);
    ASSERT_FALSE(rowB.isEmpty());
    EXPECT_EQ(rowB.first().title.toStdString(), nameOf(panelB, rowB.first().id));
    EXPECT_NE(rowB.first().title, filmA) << "the panels' catalogues differ";
    for (const ContentItem& item : rowB)
        EXPECT_TRUE(item.streamUrl.startsWith(prefixB)) << item.streamUrl.toStdString();

    test::await(catalogue->ensureSearchIndex());
    EXPECT_EQ(asked(panelB, "get_vod_streams"), 2u) << "the row's list, then the index's";
    const QList<ContentItem> indexedB = catalogue->itemsForCategory(category, index::Kind::Movies);
    ASSERT_FALSE(indexedB.isEmpty());
    for (const ContentItem& item : indexedB) {
        EXPECT_TRUE(item.streamUrl.startsWith(prefixB)) << item.streamUrl.toStdString();
        EXPECT_EQ(item.title.toStdString(), nameOf(panelB, item.id));
    }
    const SearchResults hits = SearchService::instance()->searchIndexed(rowB.first().title);
    ASSERT_FALSE(hits.items.isEmpty());
    for (const SearchResultItem& hit : hits.items) {
        // A hit without an address passes, as the prefix stands in for it. The message
        // dereferences the address only when the check fails, and then there is one.
        EXPECT_TRUE(hit.streamUrl.value_or(prefixB).startsWith(prefixB))
            << hit.streamUrl->toStdString();
        // nameOf searches movies only, so hits of other kinds have no name to compare with.
        if (hit.kind == ContentKind::Movie) {
            EXPECT_EQ(hit.title.toStdString(), nameOf(panelB, hit.id));
        }
    }
    guideLoadedFrom(session->xmltvUrl());

    // After a restart (nothing in memory), each account reads its own files.
    const QStringList files = QDir(indexFolder.path()).entryList(QDir::Files);
    // The folder was empty at the start, so these four are what both accounts wrote. The first
    // account's files must outlast its sign-out, since they are read again at the end.
    EXPECT_EQ(files.size(), 4) << files.join(' ').toStdString();
    for (const QString& name : files) {
        QFile file(indexFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The first account's name and password are the same common word, so it is sought as the
        // piece of a stream address that holds both.
        EXPECT_FALSE(text.contains("Zq8vT3xK") || text.contains("/demo/demo/"))
            << name.toStdString();
    }
    catalogue->forgetCatalogue();
    panelB->clearRequests();
    test::await(catalogue->ensureSearchIndex());
    EXPECT_EQ(asked(panelB, "get_vod_streams"), 0u) << "read from the account's own file";
    EXPECT_EQ(catalogue->itemsForCategory(category, index::Kind::Movies), indexedB);

    // This time the switch happens without signing out first. The requests are cleared beforehand,
    // so a count of 0 shows that the index came from the file written in the first session.
    panelA->clearRequests();
    signIn(baseA, "demo", "demo");
    test::await(catalogue->ensureSearchIndex());
    EXPECT_EQ(asked(panelA, "get_vod_streams"), 0u);
    const QList<ContentItem> indexedA = catalogue->itemsForCategory(category, index::Kind::Movies);
    ASSERT_FALSE(indexedA.isEmpty());
    EXPECT_EQ(indexedA.first().title.toStdString(), nameOf(panelA, indexedA.first().id));
    // The files hold no account, so the name and password in this address were put back when the
    // index was read.
    EXPECT_TRUE(indexedA.first().streamUrl.startsWith(baseA + "/movie/demo/demo/"));
}

TEST_F(TwoAccountsTest, AFailedSwitchKeepsTheAccountInUse)
{
    signIn(baseB, "viewer", "Zq8vT3xK");
    test::await(catalogue->cachedCategories(ContentKind::Movie));
    test::await(catalogue->ensureSearchIndex());
    // A live address is made of the base, the user and the password, so comparing it later shows
    // at once whether a failed sign-in changed any of them. The channel id is just a sample.
    const QString liveUrl = session->liveUrl("1001");
    ASSERT_TRUE(liveUrl.startsWith(baseB + "/live/viewer/Zq8vT3xK/"));

    // The first three are refused by the other panel, and the last gets no answer at all, so both
    // ways of failing are covered.
    const struct
    {
        QString base, user, password, message;
    } failures[] = {
        {baseA, "demo", "wrong", "Invalid username or password"},
        {baseA, "banned", "banned", "This account is banned. Contact your provider."},
        {baseA, "disabled", "disabled", "This account is disabled. Contact your provider."},
        {"http://127.0.0.1:9", "demo", "demo",
         "Cannot reach the server. Check the server URL and your connection."},
    };
    // Nothing is signed in again between the rounds: each failure meets the state the one before
    // it left, and damage from any of them shows in its own round.
    for (const auto& failure : failures) {
        EXPECT_EQ(signInFailure(failure.base, failure.user, failure.password), failure.message);
        EXPECT_TRUE(AuthService::instance()->isLoggedIn());
        EXPECT_EQ(session->liveUrl("1001"), liveUrl) << failure.message.toStdString();
        EXPECT_TRUE(catalogue->indexReady()) << "its catalogue is kept";
        EXPECT_NE(ContentCache::instance()->categories(ContentKind::Movie), std::nullopt);
    }

    // Signing in again as the same account keeps what was built for it.
    signIn(baseB, "viewer", "Zq8vT3xK");
    // ensureSearchIndex is not called again after this sign-in, so the index is ready only if the
    // earlier one was kept.
    EXPECT_TRUE(catalogue->indexReady());
}

} // namespace
