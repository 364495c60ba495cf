/*
 * Runs LocalStore against a real store.json in a temporary folder, and mostly judges a change
 * twice: through the open store and through a second store that loads the same folder.
 * Hand-written JSON stands for older, damaged or hostile files, and a folder put in the file's
 * place makes opening and saving fail. PINs, passwords and server addresses go through
 * SecretStore, whose work goes on after the call returns, so secretsSettled() has to be awaited
 * before the keyring or the file is judged. Tests needing a keyring, a lockable one or none at all
 * skip themselves by environment variables. Further tests kill a helper process in the middle of a
 * save.
 */
#include "app/application.h"
#include "core/json/text_form.h"
#include "core/services/data_folder.h"
#include "core/services/local_store.h"
#include "core/services/secret_store.h"
#include "core/services/xtream_session.h"
#include "shared/services/notices.h"
#include "support/await.h"
#include "support/keyring_lock.h"
#include "support/qml_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The name is derived from the id, so a test can tell its own entry from another with the same id:
// the merge test expects "Name 1" to win over the incoming "dup".
StoredItem item(const QString& id, ContentKind kind = ContentKind::Movie)
{
    return StoredItem{id, kind, "Name " + id, std::nullopt};
}

// Keeps the list's order, so one comparison checks both which entries are there and how they are
// sorted.
QStringList ids(const QList<StoredItem>& items)
{
    QStringList result;
    for (const StoredItem& i : items)
        result.append(i.id);
    return result;
}

// Gives each test an empty folder and a loaded store. The `store` member may be replaced or reset
// by a test; the helpers cope with it being null.
class LocalStoreTest : public ::testing::Test
{
protected:
    // Declared before `store`, so it is destroyed after it: the folder still exists while the
    // store goes away.
    QTemporaryDir folder;
    // Stays open while a test loads further stores from the same folder, and keeps its own state
    // in memory: what another store or writeFile() puts on disk does not show here.
    std::unique_ptr<LocalStore> store;

    void SetUp() override
    {
        // Entries of one test never meet another's in the shared keyring.
        SecretStore::instance()->setServiceName("VelmoraTV-test-" +
                                                QUuid::createUuid().toString(QUuid::Id128));
        // Has to come after the new service name. load() also brings in the PIN and the passwords
        // from the keyring, so in the other order it would look them up under the name used
        // before.
        store = reopen();
    }
    // Secret work started by the test may still be under way when its body ends; it is waited for
    // while the store is alive.
    void TearDown() override
    {
        // Null after tests that end a run with store.reset().
        if (store)
            test::await(store->secretsSettled());
    }

    // Stands for the next start of the program: a new store that knows only what the folder and
    // the keyring hold. It does not replace `store` unless the caller assigns it.
    std::unique_ptr<LocalStore> reopen()
    {
        // Settles the fixture's store only. A test that changes secrets through a store it got
        // from here must await that store's own secretsSettled() before it reopens or reads the
        // keyring.
        if (store)
            test::await(store->secretsSettled());
        auto fresh = std::make_unique<LocalStore>(folder.path());
        // Awaited to the end, so callers may check values, the startup problem and the PIN
        // straight away.
        test::await(fresh->load());
        return fresh;
    }
    QString path() const { return folder.filePath("store.json"); }
    // Reads the file as it is on disk now, past any store. A missing file gives null and malformed
    // text gives a discarded value rather than an exception; neither is an object, so is_object()
    // tells both apart from a good file.
    Json file() const
    {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
    // Replaces the whole file behind the open store's back; a test sees the effect only through
    // reopen(). A failed ASSERT here leaves this helper, not the calling test.
    void writeFile(const QByteArray& text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// Pins the exact text of the file, key order included, so a renamed, moved or added key shows up
// here.
TEST_F(LocalStoreTest, FileHoldsTheTwelveKeysInOrderCompactly)
{
    EXPECT_FALSE(QFile::exists(path())) << "nothing is written before a change";
    // The file is read right after this call with no wait between, so the save has to happen
    // within the change itself.
    store->toggleFavorite(StoredItem{"7", ContentKind::Channel, "Seven", "http://l/7.png"});
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains('\n'));
    // The expected text runs to the closing brace, so it is the whole object. Keys that are
    // written only when there is something to keep, such as trackChoices, localServers and
    // secretsToRemove, must therefore be absent.
    EXPECT_TRUE(text.startsWith(
        R"({"favorites":[{"id":"7","kind":"channel","name":"Seven","imageUrl":"http://l/7.png"}],)"
        R"("recentChannels":[],"channelOrder":{},"collections":{},"watching":[],"positions":{},)"
        R"("profileId":null,"profileName":null,"prefs":{},"savedAccounts":[],"reminders":[],)"
        R"("recordings":[]})"))
        << text.toStdString();
}

// Traced: adding 1 gives [1], adding 2 gives [2, 1], and toggling 1 again takes it out and leaves
// [2]. The last toggle passes a different kind, which shows that the id alone decides a match.
TEST_F(LocalStoreTest, FavouritesToggleAtTheFront)
{
    QSignalSpy changes(store.get(), &LocalStore::libraryChanged);
    QSignalSpy progress(store.get(), &LocalStore::progressChanged);
    store->toggleFavorite(item("1"));
    store->toggleFavorite(item("2"));
    EXPECT_EQ(ids(store->favorites()), (QStringList{"2", "1"}));
    EXPECT_TRUE(store->isFavorite("1"));
    store->toggleFavorite(item("1", ContentKind::Series)); // any kind with that id
    EXPECT_EQ(ids(store->favorites()), QStringList{"2"});
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(progress.count(), 0) << "each part tells its own changes";
    // No save() was called, so each toggle must have written the file by itself.
    EXPECT_EQ(ids(reopen()->favorites()), QStringList{"2"});
}

// Opening a channel is noted quietly: the list is saved, but libraryChanged stays silent, so
// screens following the library are not woken by it.
TEST_F(LocalStoreTest, RecentChannelsKeepTwentyWithoutAnnouncing)
{
    QSignalSpy changes(store.get(), &LocalStore::libraryChanged);
    // One more than the list holds: after 21 adds it runs from 21 down to 2, and 1 has dropped off
    // the end.
    for (int i = 1; i <= 21; ++i)
        store->addRecentChannel(item(QString::number(i), ContentKind::Channel));
    // Already in the list, so it moves to the front instead of being added twice, and the size
    // stays at 20.
    store->addRecentChannel(item("5", ContentKind::Channel));
    const QStringList recent = ids(store->recentChannels());
    EXPECT_EQ(recent.size(), 20);
    EXPECT_EQ(recent.first(), "5");
    EXPECT_EQ(recent.count("5"), 1);
    EXPECT_FALSE(recent.contains("1"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(ids(reopen()->recentChannels()), recent);
}

// The stored order is a ranking laid over whatever list the caller has, not a list of its own: it
// can neither add nor hide a channel.
TEST_F(LocalStoreTest, ChannelOrderRanksStoredIdsFirst)
{
    // The items are plain ids here, so the function that fetches an item's id hands the item back.
    const auto idOf = std::function<QString(const QString&)>([](const QString& s) { return s; });
    const struct
    {
        QStringList order;
        QStringList items;
        QStringList expected;
    } cases[] = {
        {{}, {"a", "b", "c"}, {"a", "b", "c"}},
        {{"b", "a"}, {"a", "b", "c"}, {"b", "a", "c"}},
        {{"c", "a", "c"}, {"a", "b", "c"}, {"a", "c", "b"}}, // a repeated id counts last
        {{"x", "y"}, {"a", "b"}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        store->setChannelOrder("12", c.order);
        // For the order c, a, c the second c overrides the first: a has rank 1 and c rank 2, while
        // b has none and follows, giving a, c, b. Items without a rank keep the order they came
        // in, and stored ids that match no item (x, y) leave no trace.
        EXPECT_EQ(store->applyChannelOrder("12", c.items, idOf), c.expected)
            << c.order.join(',').toStdString();
    }
    // Replaces the order the last case left for the same category.
    store->setChannelOrder("12", {"b", "c", "a"});
    EXPECT_EQ(reopen()->channelOrder("12"), (QStringList{"b", "c", "a"}));
}

// Covers how names are treated: creating a collection trims the name, while adding to one takes
// the name exactly as given.
TEST_F(LocalStoreTest, Collections)
{
    QSignalSpy changes(store.get(), &LocalStore::libraryChanged);
    store->createCollection("   ");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(QFile::exists(path())) << "a blank name writes nothing";

    store->createCollection("  Weekend ");
    // Finds the trimmed "Weekend" that is already there, so no second one appears. The change is
    // still signalled, which is why the count below is 2 and not 1.
    store->createCollection("Weekend");
    EXPECT_EQ(store->collectionNames(), QStringList{"Weekend"});
    EXPECT_EQ(changes.count(), 2);
    store->addToCollection(" Kids", item("1")); // created with the name as given
    store->addToCollection(" Kids", item("2"));
    // Already in the collection, so it stays where it is. The list remains [2, 1]; unlike a recent
    // channel, it does not move to the front.
    store->addToCollection(" Kids", item("1"));
    EXPECT_EQ(store->collectionNames(), (QStringList{"Weekend", " Kids"}));
    EXPECT_EQ(ids(store->collection(" Kids")), (QStringList{"2", "1"}));
    store->removeFromCollection(" Kids", "2");
    EXPECT_FALSE(store->inCollection(" Kids", "2"));
    EXPECT_TRUE(store->inCollection(" Kids", "1"));
    store->deleteCollection("Weekend");
    EXPECT_EQ(reopen()->collectionNames(), QStringList{" Kids"});
}

// An account is told apart by server and user name together, and the newest stands first.
TEST_F(LocalStoreTest, SavedAccountsReplaceLimitAndRemoveAcrossServers)
{
    store->addAccount("main", "ada", "p1");
    store->addAccount("backup", "ada", "p2");
    store->addAccount("main", "bob", "p3");
    // Same server and user as the first call, so p4 replaces p1 and the entry moves to the front.
    // Ada on "backup" is another account and stays, which leaves three.
    store->addAccount("main", "ada", "p4");
    const Json& accounts = store->savedAccounts();
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0]["username"], "ada");
    EXPECT_EQ(accounts[0]["dnsProfileId"], "main");
    EXPECT_EQ(accounts[0]["label"], "ada");
    EXPECT_EQ(accounts[0]["password"], "p4");
    // Twelve more on top of three make 15; only the ten newest are kept, so ada's entries have
    // been pushed out by now.
    for (int i = 0; i < 12; ++i)
        store->addAccount("main", QString("user%1").arg(i), "x");
    EXPECT_EQ(store->savedAccounts().size(), 10u);
    // Added again on both servers, so that the removal by user name below has two entries to find.
    store->addAccount("backup", "ada", "p5");
    store->addAccount("main", "ada", "p6");
    store->removeAccount("ada");
    for (const Json& account : store->savedAccounts())
        EXPECT_NE(account["username"], "ada");
    // Passwords never reach the file.
    EXPECT_EQ(file().dump().find("\"password\""), std::string::npos);
}

// The rule under test: what is here wins over what comes in, missing entries are added behind it,
// and for titles in progress the later updatedAt decides.
TEST_F(LocalStoreTest, MergeAddsWhatIsMissingAndKeepsNewerProgress)
{
    store->toggleFavorite(item("1"));
    // The values are positional: the duration (1000) comes second and the position (100) sixth.
    // Both are plain numbers, so swapping them would still compile.
    store->saveProgress({"m1", 1000, {}, "vod:m1", ContentKind::Movie, 100, {}, "", "Movie"});
    Json local = store->exportLibrary();
    // The time of the local save, kept to prove below that the merge left the entry's time alone
    // as well as its title.
    const qint64 localTime = local["watching"][0]["updatedAt"];

    // Each part holds something known and something new. Favourite 1 and vod:m1 collide with local
    // ones, and vod:m1 carries updatedAt 1, far older than the save above. vod:m2 lies far in the
    // future and leaves out subtitle, imageUrl and streamUrl, which must not cost it its place.
    Json incoming = Json::parse(R"({
        "favorites":[{"id":"1","kind":"vod","name":"dup","imageUrl":null},
                     {"id":"9","kind":"series","name":"Nine","imageUrl":null}],
        "collections":{"Kids":[{"id":"3","kind":"vod","name":"Three","imageUrl":null}]},
        "positions":{"m1":[5,1000],"m2":[50,600]},
        "watching":[{"key":"vod:m1","kind":"movie","title":"Old","subtitle":"","contentId":"m1",
                     "imageUrl":null,"streamUrl":null,"positionSecs":5,"durationSecs":1000,"updatedAt":1},
                    {"key":"vod:m2","kind":"movie","title":"New","contentId":"m2",
                     "positionSecs":50,"durationSecs":600,"updatedAt":99999999999999}]})");
    store->mergeLibrary(incoming);
    EXPECT_EQ(ids(store->favorites()), (QStringList{"1", "9"}));
    EXPECT_EQ(store->favorites()[0].name, "Name 1");
    EXPECT_EQ(ids(store->collection("Kids")), QStringList{"3"});
    // The incoming position for m1 is 5; the local 100 stays.
    EXPECT_EQ(store->resumeSeconds("m1"), 100);
    EXPECT_EQ(store->resumeSeconds("m2"), 50);
    const auto watching = store->continueWatching();
    ASSERT_EQ(watching.size(), 2);
    EXPECT_EQ(watching[0].key, "vod:m2"); // newest first
    EXPECT_EQ(watching[1].title, "Movie");
    EXPECT_EQ(watching[1].updatedAt, localTime);

    const Json exported = store->exportLibrary();
    std::vector<std::string> keys;
    for (auto it = exported.begin(); it != exported.end(); ++it)
        keys.push_back(it.key());
    // Compares the complete list of keys, so accounts, preferences, locks or reminders slipping
    // into the exported library would fail here.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"watching", "positions", "favorites", "collections"}));
    // Wrong types in a part (a number for the favourites, numbers as progress entries) must be
    // passed over, as the data comes from outside.
    store->mergeLibrary(Json::parse(R"({"favorites":5,"watching":[1,2]})")); // never throws
}

// A cloud library is outside input: tens of thousands of entries, repeated
// ids among them, merge in one pass each and no further than the caps.
TEST_F(LocalStoreTest, AHugeCloudLibraryMergesUpToTheCaps)
{
    // One id that is also among the incoming ones, to see that it is neither doubled nor moved
    // from the front.
    store->toggleFavorite(item("f5"));
    Json favorites = Json::array(), positions = Json::object(), kids = Json::array();
    // Gives 60000 favourites with 30000 different ids, and 60000 positions that are all different.
    // Both stay above the cap even after repeats are dropped.
    for (int i = 0; i < 60000; ++i) {
        const std::string id = "f" + std::to_string(i % 30000); // every id twice
        favorites.push_back({{"id", id}, {"kind", "vod"}, {"name", id}, {"imageUrl", nullptr}});
        // (appended: the object's own insert looks every key up one by one)
        positions.get_ref<Json::object_t&>().emplace_back("p" + std::to_string(i),
                                                          Json::array({10, 100}));
    }
    // The same entry three times, to check that repeats are dropped inside a new collection too.
    for (int i = 0; i < 3; ++i)
        kids.push_back({{"id", "k1"}, {"kind", "vod"}, {"name", "K"}, {"imageUrl", nullptr}});
    Json collections = Json::object();
    for (int i = 0; i < 600; ++i)
        collections["C" + std::to_string(i)] = kids;
    store->mergeLibrary(
        Json{{"favorites", favorites}, {"positions", positions}, {"collections", collections}});

    const QList<StoredItem>& merged = store->favorites();
    // Reaching the cap exactly shows that repeats do not use up room: only entries really added
    // are counted.
    ASSERT_EQ(merged.size(), store::Library::kMaxMergedEntries);
    EXPECT_EQ(merged[0].id, "f5") << "what was here stays first";
    QSet<QString> unique;
    for (const StoredItem& favorite : merged)
        unique.insert(favorite.id);
    EXPECT_EQ(unique.size(), merged.size()) << "each id once";
    EXPECT_EQ(merged[1].id, "f0");
    EXPECT_EQ(store->collectionNames().size(), store::Library::kMaxMergedCollections);
    EXPECT_EQ(ids(store->collection("C0")), QStringList{"k1"});
    EXPECT_EQ(store->resumeSeconds("p0"), 10);
    // Positions are taken in the order they arrive: p0 to p19999 are the first 20000 and fit, and
    // p20000 is the first one beyond.
    EXPECT_EQ(store->resumeSeconds("p19999"), 10);
    EXPECT_EQ(store->resumeSeconds("p20000"), std::nullopt) << "past the cap: not taken";
}

// Two things are kept per title: a resume position, and an entry in the list of titles in
// progress. The checks follow when a report changes both, one or neither.
TEST_F(LocalStoreTest, ProgressThresholds)
{
    using Report = LocalStore::ProgressReport;
    // Takes the position before the duration, the opposite of the struct's order, so the calls
    // below read as "position of duration".
    const auto report = [&](const QString& id, qint64 pos, qint64 dur, const QString& key) {
        store->saveProgress(Report{id, dur, {}, key, ContentKind::Movie, pos, {}, "", "T"});
    };
    QSignalSpy changes(store.get(), &LocalStore::progressChanged);
    QSignalSpy library(store.get(), &LocalStore::libraryChanged);
    QSignalSpy locks(store.get(), &LocalStore::locksChanged);
    // Without a duration no share watched can be worked out, so the report is ignored before
    // anything is stored or signalled.
    report("a", 500, 0, "vod:a");
    EXPECT_EQ(store->resumeSeconds("a"), std::nullopt);
    EXPECT_EQ(changes.count(), 0) << "a duration of 0 changes nothing";

    report("a", 950, 1000, "vod:a"); // 95 % exactly: kept
    EXPECT_EQ(store->resumeSeconds("a"), 950);
    EXPECT_EQ(store->continueWatching().size(), 1);
    // 960 of 1000 is above 95 %, so the title counts as watched. Both the position and the entry
    // go, and it will start from the beginning next time.
    report("a", 960, 1000, "vod:a"); // 96 %: finished
    EXPECT_EQ(store->resumeSeconds("a"), std::nullopt);
    EXPECT_TRUE(store->continueWatching().isEmpty());

    report("b", 300, 1000, "vod:b");
    report("b", 10, 1000, "vod:b"); // 15 s or less: entry gone, position kept
    EXPECT_TRUE(store->continueWatching().isEmpty());
    EXPECT_EQ(store->resumeSeconds("b"), 10);
    // One second past the limit of 15, which is enough for an entry.
    report("c", 16, 1000, "vod:c");
    EXPECT_EQ(store->continueWatching().size(), 1);

    // One entry per series, describing the latest episode.
    store->saveProgress(
        Report{"e2", 1200, {}, "series:9", ContentKind::Series, 300, {}, "S1 E2", "Show"});
    // Shares the key series:9 with the episode before it and so replaces that entry. Together with
    // vod:c that makes two entries, not three.
    store->saveProgress(
        Report{"e3", 1200, {}, "series:9", ContentKind::Series, 400, {}, "S1 E3", "Show"});
    EXPECT_EQ(store->continueWatching().size(), 2);
    EXPECT_EQ(store->continueWatching()[0].contentId, "e3");
    EXPECT_EQ(store->continueWatching()[0].subtitle, "S1 E3");

    // These are newer than all entries so far. With room for 20, m20 down to m1 remain; m0, the
    // series and vod:c fall out at the old end.
    for (int i = 0; i < 21; ++i)
        report(QString("m%1").arg(i), 100, 1000, QString("vod:m%1").arg(i));
    EXPECT_EQ(store->continueWatching().size(), 20);
    EXPECT_EQ(store->continueWatching().last().key, "vod:m1");
    EXPECT_DOUBLE_EQ(store->continueWatching()[0].fraction(), 0.1);
    EXPECT_GT(changes.count(), 0);
    EXPECT_EQ(library.count() + locks.count(), 0) << "a progress save wakes only its followers";
    // Compares whole entries, so a field lost on the way to the file and back would show.
    EXPECT_EQ(reopen()->continueWatching(), store->continueWatching());
}

// Stream addresses carry the provider password: the store and the cloud
// library keep them without the account, also when an earlier version wrote
// them whole, and they are completed with the session's account when read.
TEST_F(LocalStoreTest, MergingKeepsTheTwentyNewestInProgress)
{
    using Report = LocalStore::ProgressReport;
    // Saved now, so their times are far later than the 1 to 10 given to the incoming entries.
    for (int i = 0; i < 15; ++i)
        store->saveProgress(Report{QString("l%1").arg(i),
                                   1000,
                                   {},
                                   QString("vod:l%1").arg(i),
                                   ContentKind::Movie,
                                   100,
                                   {},
                                   "",
                                   "Here"});
    Json incoming = Json::array();
    // The times rise with the number: c0 has 1 and c9 has 10, so c0 is the oldest of all.
    for (int i = 0; i < 10; ++i)
        incoming.push_back(Json{{"key", "vod:c" + std::to_string(i)},
                                {"kind", "movie"},
                                {"title", "Cloud"},
                                {"subtitle", ""},
                                {"contentId", "c" + std::to_string(i)},
                                {"imageUrl", nullptr},
                                {"streamUrl", nullptr},
                                {"positionSecs", 100},
                                {"durationSecs", 1000},
                                {"updatedAt", 1 + i}});
    store->mergeLibrary(Json{{"watching", incoming}});
    const QList<WatchProgress> entries = store->continueWatching();
    // 15 local and 10 incoming entries make 25. The five with the lowest times, c0 to c4, are
    // dropped, which leaves c5 as the last.
    ASSERT_EQ(entries.size(), 20);
    EXPECT_EQ(entries.first().title, "Here") << "the newest first";
    EXPECT_EQ(entries.last().key, "vod:c5") << "the oldest of the cloud's went";
}

TEST_F(LocalStoreTest, ProgressKeepsNoAccountInItsStreamAddresses)
{
    XtreamSession* session = XtreamSession::instance();
    // The session is one object shared by the whole process; this copy is put back at the end so
    // that later tests find it unchanged.
    const XtreamSession saved = *session;
    // The slash in the password makes its written form differ between plain text and an escaped
    // address; both forms are looked for below.
    session->configure("http://panel.test:8080", "ada", "se/cr3t");
    const QString movie = session->movieUrl("77", "mkv");
    const QString episode = session->episodeUrl("1012", "mp4");
    // Puts a complete address, account included, into the file, as a store that did not strip it
    // would have left it.
    writeFile(QStringLiteral(R"({"watching":[{"key":"series:9","kind":"series","title":"Show",
        "subtitle":"S1 E2","contentId":"1012","imageUrl":null,"streamUrl":"%1",
        "positionSecs":300,"durationSecs":1200,"updatedAt":1}]})")
                  .arg(episode)
                  .toUtf8());
    store = reopen();
    // The save rewrites the whole file, so the check that follows covers the entry loaded from
    // disk as well as this new one.
    store->saveProgress({"77", 1000, {}, "vod:77", ContentKind::Movie, 100, movie, "", "Film"});
    // If the slash is escaped in an address, the full password no longer matches, but the part
    // after the slash still does.
    const auto secretFree = [](const std::string& text) {
        return text.find("se/cr3t") == std::string::npos && text.find("cr3t") == std::string::npos;
    };
    EXPECT_TRUE(secretFree(file().dump())) << file().dump();
    EXPECT_TRUE(secretFree(store->exportLibrary().dump()));
    ASSERT_EQ(store->continueWatching().size(), 2);
    // The addresses come back complete although the file lacks the account: it is filled in from
    // the current session on reading. The film was saved just now and the episode has updatedAt 1,
    // so the film stands first.
    EXPECT_EQ(store->continueWatching()[0].streamUrl, movie);
    EXPECT_EQ(store->continueWatching()[1].streamUrl, episode);

    // A cloud library of an earlier version: merged without the account.
    Json library = Json::parse(R"({"watching":[{"key":"vod:5","kind":"movie","title":"Old",
        "subtitle":"","contentId":"5","imageUrl":null,"positionSecs":50,"durationSecs":900,
        "updatedAt":2}]})");
    // Set after parsing, because the address depends on the session configured above.
    library["watching"][0]["streamUrl"] = session->movieUrl("5", "mp4").toStdString();
    store->mergeLibrary(library);
    EXPECT_TRUE(secretFree(file().dump()));
    // Kept in a variable because begin(), end() and the iterator found must all belong to one list
    // that outlives the search.
    const QList<WatchProgress> entries = store->continueWatching();
    const auto merged =
        std::find_if(entries.begin(), entries.end(),
                     [](const WatchProgress& entry) { return entry.key == "vod:5"; });
    ASSERT_NE(merged, entries.end());
    EXPECT_EQ(merged->streamUrl, session->movieUrl("5", "mp4"));
    *session = saved;
}

// A reminder is due from its start until just under two minutes after it. Taking the due ones
// removes them, so none is shown twice.
TEST_F(LocalStoreTest, RemindersAreDueForTwoMinutes)
{
    // A fixed time handed to popDueReminders(), which keeps the limits exact however long the test
    // takes.
    const qint64 now = 1'700'000'000'000;
    store->addReminder("1", "One", "News", now);
    store->addReminder("1", "One", "News again", now); // same channel and start: replaced
    // Started exactly 120000 ms ago, which is already too late. The one at 119999 ms below is the
    // last that still counts.
    store->addReminder("2", "Two", "Late", now - 120000);
    store->addReminder("3", "Three", "Later", now + 60000);
    store->addReminder("4", "Four", "Just started", now - 119999);
    ASSERT_EQ(store->reminders().size(), 4);
    // Takes channel 1 (starting now) and channel 4 (119999 ms ago). The one that is too late and
    // the one a minute ahead stay in the list, which leaves two.
    const auto due = store->popDueReminders(now);
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].title, "News again");
    EXPECT_EQ(due[1].channelId, "4");
    EXPECT_EQ(store->reminders().size(), 2);
    EXPECT_TRUE(store->popDueReminders(now).isEmpty());
    EXPECT_EQ(reopen()->reminders().size(), 2);
}

// Two separate states: a lock is written to the file, while an unlock for the session lives only
// in the store object.
TEST_F(LocalStoreTest, LocksAndSessionUnlocks)
{
    EXPECT_EQ(store->parentalPin(), "5739");
    store->toggleCatLock(LockKind::LiveCategory, "12");
    store->toggleCatLock(LockKind::Channel, "4051");
    // One list holds the locks of every kind, each as kind and id. The prefix keeps live category
    // 12 apart from movie category 12, as the next check shows.
    EXPECT_EQ(file()["prefs"]["lockedCats"], Json::parse(R"(["live:12","channel:4051"])"));
    EXPECT_FALSE(store->isCatLocked(LockKind::MovieCategory, "12"));
    EXPECT_TRUE(store->isChannelLocked("4051"));
    store->toggleCatLock(LockKind::LiveCategory, "12");
    EXPECT_FALSE(store->isCatLocked(LockKind::LiveCategory, "12"));
    EXPECT_TRUE(store->isChannelLocked("4051"));

    // Unlocked, then the lock is taken off and put on again: the unlock outlasts both toggles and
    // ends with the run.
    store->unlockSession(LockKind::Channel, "4051");
    store->toggleCatLock(LockKind::Channel, "4051");
    store->toggleCatLock(LockKind::Channel, "4051");
    EXPECT_TRUE(store->isCatUnlocked(LockKind::Channel, "4051"));
    EXPECT_FALSE(reopen()->isCatUnlocked(LockKind::Channel, "4051"));

    store->prefs()->setHideAdult(true);
    EXPECT_TRUE(reopen()->prefs()->hideAdult());
}

TEST(LocalStoreAdultNames, MatchWholeWordsOnly)
{
    // The age mark counts before or after the number and needs no space around it, as in
    // "18+Movies" and "Films+18".
    for (const char* adult :
         {"XXX Movies", "ADULT", "Sex Education", "NSFW Clips", "18+Movies", "Erotic nights",
          "Films+18", "Adults 18+", "18+ Movies", "+18 Channels", "18+ Cinema", "Cinema (+18)"})
        EXPECT_TRUE(LocalStore::isAdultName(adult)) << adult;
    // Near misses: "Essex" only contains a listed word, "Adults" and "Erotica" are longer than
    // one, and in "118+" and "+180" another digit touches the number. "Adults 18+" above matches
    // by its mark, not by its word.
    for (const char* clean :
         {"Adults", "Essex", "Erotica", "Documentaries", "118+ Channels", "Top +180", "Sports 180"})
        EXPECT_FALSE(LocalStore::isAdultName(clean)) << clean;
}

// Checks the defaults first, while nothing has been stored, and then that set values come back
// typed from the next store.
TEST_F(LocalStoreTest, PreferencesWithDefaults)
{
    EXPECT_EQ(store->prefs()->preferredQuality(), "Auto");
    EXPECT_EQ(store->prefs()->subtitleLang(), "off");
    EXPECT_DOUBLE_EQ(store->prefs()->playbackSpeed(), 1.0);
    EXPECT_TRUE(store->prefs()->epg24h());
    EXPECT_EQ(store->prefs()->playlistAuto(), Preferences::AutoUpdate::Off);
    store->prefs()->setPlaybackSpeed(1.5);
    store->prefs()->setSubtitleLang("en");
    store->prefs()->setEpgLastUpdate(1700000000000LL);
    store->prefs()->setEpgAuto(Preferences::AutoUpdate::Weekly);
    const auto again = reopen();
    EXPECT_DOUBLE_EQ(again->prefs()->playbackSpeed(), 1.5);
    EXPECT_EQ(again->prefs()->subtitleLang(), "en");
    EXPECT_EQ(again->prefs()->epgLastUpdate(), 1700000000000LL);
    EXPECT_EQ(again->prefs()->value("epgAuto", nullptr), "weekly") << "kept as the file names it";
    EXPECT_EQ(again->prefs()->epgAuto(), Preferences::AutoUpdate::Weekly);
    // Writes the raw value past the typed setter, as a file with an unknown word would. Reading it
    // typed falls back to Off instead of failing.
    again->prefs()->set("epgAuto", "hourly");
    EXPECT_EQ(again->prefs()->epgAuto(), Preferences::AutoUpdate::Off) << "one not offered is off";
}

// A screen follows only the settings it shows: each setting signals alone,
// and only when its value changes.
TEST_F(LocalStoreTest, EachSettingTellsItsOwnChange)
{
    // Owned by the store; usable here because `store` is not replaced during this test.
    Preferences* prefs = store->prefs();
    QSignalSpy library(store.get(), &LocalStore::libraryChanged);
    QSignalSpy progress(store.get(), &LocalStore::progressChanged);
    // Pairs each change with the one signal it may cause. Every value must differ from the
    // default, or the setter would rightly stay silent and the count would be off. A new setting
    // needs its own pair here to be covered.
    const QList<std::pair<std::function<void()>, void (Preferences::*)()>> changes = {
        {[&] { prefs->setHideAdult(true); }, &Preferences::hideAdultChanged},
        {[&] { prefs->setResumeLast(false); }, &Preferences::resumeLastChanged},
        {[&] { prefs->setAutoSignIn(false); }, &Preferences::autoSignInChanged},
        {[&] { prefs->setEpg24h(false); }, &Preferences::epg24hChanged},
        {[&] { prefs->setPreferredQuality("Low"); }, &Preferences::preferredQualityChanged},
        {[&] { prefs->setSubtitleLang("de"); }, &Preferences::subtitleLangChanged},
        {[&] { prefs->setPlaybackSpeed(2.0); }, &Preferences::playbackSpeedChanged},
        {[&] { prefs->setPlaylistAuto(Preferences::AutoUpdate::Daily); },
         &Preferences::playlistAutoChanged},
        {[&] { prefs->setEpgAuto(Preferences::AutoUpdate::Startup); },
         &Preferences::epgAutoChanged},
        {[&] { prefs->setPlaylistLastUpdate(5); }, &Preferences::playlistLastUpdateChanged},
        {[&] { prefs->setEpgLastUpdate(6); }, &Preferences::epgLastUpdateChanged},
    };
    // Held by pointer because a QSignalSpy is a QObject and cannot be copied or moved into a
    // vector. All are listening before the first change.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto& change : changes)
        spies.push_back(std::make_unique<QSignalSpy>(prefs, change.second));
    for (std::size_t i = 0; i < spies.size(); ++i) {
        changes[qsizetype(i)].first();
        changes[qsizetype(i)].first(); // the same value again
        // After change i, the signals 0 to i must have fired once and the later ones not at all.
        // This catches a missing signal, a wrong one, and a second one from setting the same value
        // again.
        for (std::size_t j = 0; j < spies.size(); ++j)
            EXPECT_EQ(spies[j]->count(), j <= i ? 1 : 0)
                << "after change " << i << ", signal " << j;
    }
    EXPECT_EQ(library.count() + progress.count(), 0);

    const auto again = reopen();
    EXPECT_TRUE(again->prefs()->hideAdult());
    EXPECT_FALSE(again->prefs()->resumeLast());
    EXPECT_EQ(again->prefs()->preferredQuality(), "Low");
    EXPECT_EQ(again->prefs()->playlistAuto(), Preferences::AutoUpdate::Daily);
    EXPECT_EQ(again->prefs()->playlistLastUpdate(), 5);
}

// Choices are kept per title key, so one choice under "series:5" serves the whole series. The text
// of a subtitle found online goes into a file of its own.
TEST_F(LocalStoreTest, TrackChoicesPerTitleWithTheirOnlineFiles)
{
    using store::SubtitlePick;
    using store::TrackPick;
    store->rememberAudio("series:5", TrackPick{"fre", "Francais"});
    SubtitlePick spanish;
    spanish.kind = SubtitlePick::Kind::Track;
    spanish.track = TrackPick{"spa", "Espanol"};
    store->rememberSubtitle("series:5", spanish);
    // Takes the title key and the content id separately, since a series key covers many episodes
    // while a subtitle text belongs to one of them.
    ASSERT_TRUE(store->rememberOnlineSubtitle("vod:9", "9", TrackPick{"en", "Found EN"},
                                              "1\n00:00:01,000 --> 00:00:02,000\nHéllo\n"));
    ASSERT_TRUE(file().contains("trackChoices"));
    // Looks for plain letters only, so the result does not depend on how the accented one is
    // written in JSON.
    EXPECT_EQ(file()["trackChoices"].dump().find("llo"), std::string::npos)
        << "the text is kept beside the store, not in it";

    store = reopen();
    const std::optional<store::TrackChoice> series = store->trackChoice("series:5");
    ASSERT_TRUE(series);
    EXPECT_EQ(series->audio, (TrackPick{"fre", "Francais"}));
    EXPECT_EQ(series->subtitle, spanish);
    EXPECT_FALSE(store->trackChoice("series:6"));
    const std::optional<store::TrackChoice> movie = store->trackChoice("vod:9");
    ASSERT_TRUE(movie && movie->subtitle);
    EXPECT_EQ(movie->subtitle->kind, SubtitlePick::Kind::Online);
    EXPECT_EQ(movie->subtitle->contentId, "9");
    // Only a subtitle was chosen for this title; the missing audio choice stays missing rather
    // than becoming an empty track.
    EXPECT_FALSE(movie->audio);
    EXPECT_EQ(store->onlineSubtitleText(*movie->subtitle),
              "1\n00:00:01,000 --> 00:00:02,000\nHéllo\n");
    const QDir subtitles(folder.filePath("subtitles"));
    EXPECT_EQ(subtitles.entryList(QDir::Files).size(), 1);

    // Turning subtitles off for the movie lets its file go.
    store->rememberSubtitle("vod:9", SubtitlePick{});
    // A default pick means "off" and is remembered as a choice, which is different from a title
    // with no choice at all.
    EXPECT_EQ(store->trackChoice("vod:9")->subtitle, SubtitlePick{});
    EXPECT_TRUE(subtitles.entryList(QDir::Files).isEmpty());

    // A full list drops the title chosen longest ago, with its file.
    ASSERT_TRUE(store->rememberOnlineSubtitle("vod:1", "1", TrackPick{"en", "Old"}, "old"));
    // Adds exactly as many titles as the list holds. Everything chosen earlier is pushed out,
    // vod:1 and its file included, while x0, the oldest of the new ones, just stays.
    for (int i = 0; i < store::TrackChoices::kMaxTitles; ++i)
        store->rememberAudio(QString("vod:x%1").arg(i), TrackPick{"eng", ""});
    EXPECT_FALSE(store->trackChoice("vod:1"));
    EXPECT_TRUE(store->trackChoice("vod:x0"));
    EXPECT_TRUE(subtitles.entryList(QDir::Files).isEmpty());
}

TEST_F(LocalStoreTest, UnreadableTrackChoicesAreSkippedAndNeverNameAnotherFile)
{
    // The folder must exist for "../store.json" to lead to a real file. Without it, reading would
    // fail for that reason alone and the check below would prove nothing.
    QDir().mkpath(folder.filePath("subtitles"));
    // One fault per title: a file name that leaves the folder, a value that is no object, a time
    // that is no number and an unknown kind. vod:5 is usable, as a number for the title is read as
    // text.
    writeFile(R"({"trackChoices":{
        "vod:1":{"at":1,"subtitle":{"kind":"online","file":"../store.json","contentId":"1"}},
        "vod:2":5,
        "vod:3":{"at":"soon"},
        "vod:4":{"at":4,"subtitle":{"kind":"loud"}},
        "vod:5":{"at":5,"audio":{"lang":"eng","title":7}}},
        "prefs":{"subtitleLang":"fr"}})");
    store = reopen();
    for (const char* key : {"vod:1", "vod:2", "vod:3", "vod:4"})
        EXPECT_FALSE(store->trackChoice(key)) << key;
    ASSERT_TRUE(store->trackChoice("vod:5"));
    EXPECT_EQ(store->trackChoice("vod:5")->audio, (store::TrackPick{"eng", "7"}));
    EXPECT_EQ(store->prefs()->subtitleLang(), "fr") << "the later keys still load";

    // Built by hand to go past the loader: the same rule has to hold when reading a text and when
    // remembering a pick.
    store::SubtitlePick outside;
    outside.kind = store::SubtitlePick::Kind::Online;
    outside.file = "../store.json";
    EXPECT_FALSE(store->onlineSubtitleText(outside)) << "read only from the subtitle folder";
    store->rememberSubtitle("vod:6", outside);
    EXPECT_FALSE(store->trackChoice("vod:6")) << "a name that leaves the folder is not kept";
}

TEST_F(LocalStoreTest, MissingFileGivesDefaultsAndOnlyPresentKeysLoad)
{
    // Holds two of the keys only; the others keep their defaults. The id is a number here and is
    // read as the text "5".
    writeFile(R"({"favorites":[{"id":5,"kind":"vod","name":"Five","imageUrl":null}],
                  "prefs":{"subtitleLang":"fr"}})");
    const auto loaded = reopen();
    EXPECT_EQ(ids(loaded->favorites()), QStringList{"5"});
    EXPECT_EQ(loaded->prefs()->subtitleLang(), "fr");
    EXPECT_TRUE(loaded->recentChannels().isEmpty());
    EXPECT_EQ(loaded->profileId(), std::nullopt);
}

// Each key is read for itself, and in a list each entry for itself, so one damaged part costs only
// that part.
TEST_F(LocalStoreTest, ADamagedKeyDoesNotStopTheLaterKeysAndTheFileIsKeptAside)
{
    const QByteArray original =
        R"({"favorites":[{"id":"1","kind":"vod","name":"One","imageUrl":null},7,
                         {"id":"2","kind":"vod","name":"Two","imageUrl":5}],
            "recentChannels":{"oops":true},
            "collections":"broken",
            "watching":[{"key":"vod:1","kind":"movie","title":"One","contentId":"1",
                         "positionSecs":"many","durationSecs":10}],
            "positions":{"1":[30,100],"2":"bad"},
            "profileId":42,
            "profileName":"Ada",
            "prefs":{"subtitleLang":"de"},
            "reminders":[{"channelId":"9","channelName":"Nine","title":"T","startMs":5}]})";
    writeFile(original);
    const auto loaded = reopen();
    // The bare 7 is no entry, and entry 2 has a number where its image address belongs; both are
    // skipped.
    EXPECT_EQ(ids(loaded->favorites()), QStringList{"1"});
    EXPECT_TRUE(loaded->recentChannels().isEmpty());
    EXPECT_TRUE(loaded->collectionNames().isEmpty());
    EXPECT_TRUE(loaded->continueWatching().isEmpty());
    EXPECT_EQ(loaded->resumeSeconds("1"), 30);
    // Unlike the id of an item, a number is not accepted as text here, so the profile id counts as
    // not set.
    EXPECT_EQ(loaded->profileId(), std::nullopt);
    EXPECT_EQ(loaded->profileName(), "Ada");
    EXPECT_EQ(loaded->prefs()->subtitleLang(), "de");
    EXPECT_EQ(loaded->reminders().size(), 1);
    // The wording differs from the case where nothing could be read: here the user is told that
    // the rest is kept.
    EXPECT_EQ(loaded->takeStartupProblem(),
              "Part of your library could not be read; the rest is kept. The damaged file is "
              "kept beside the new one.");

    // The first change writes a new file without the damaged parts, which makes the copy set aside
    // the only place that still has them.
    loaded->toggleFavorite(item("3"));
    const QStringList aside = QDir(folder.path()).entryList({"store.json.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the copy must be the original text and not a rewritten form of
    // what was understood.
    EXPECT_EQ(kept.readAll(), original);
    EXPECT_EQ(ids(reopen()->favorites()), (QStringList{"3", "1"}));
}

// The file spells kinds as texts, and they come back as they were; an
// entry of a kind this version does not know is skipped as a broken one.
TEST_F(LocalStoreTest, KindsAreReadAndWrittenAsTheFileSpellsThem)
{
    writeFile(R"({"favorites":[{"id":"1","kind":"channel","name":"One","imageUrl":null},
                               {"id":"2","kind":"vod","name":"Two","imageUrl":null},
                               {"id":"3","kind":"series","name":"Three","imageUrl":null},
                               {"id":"4","kind":"podcast","name":"Four","imageUrl":null},
                               {"id":"5","kind":5,"name":"Five","imageUrl":null}],
                  "watching":[{"key":"vod:6","kind":"movie","title":"Six","contentId":"6",
                               "positionSecs":60,"durationSecs":1000,"updatedAt":2},
                              {"key":"series:7","kind":"series","title":"Seven","contentId":"7",
                               "positionSecs":60,"durationSecs":1000,"updatedAt":1},
                              {"key":"vod:8","kind":"vod","title":"Eight","contentId":"8",
                               "positionSecs":60,"durationSecs":1000,"updatedAt":0}]})");
    // Three favourites have a known kind. "podcast" is an unknown text and 5 is no text at all,
    // and both entries are left out.
    const auto loaded = reopen();
    QList<ContentKind> favourites;
    for (const StoredItem& entry : loaded->favorites())
        favourites.append(entry.kind);
    EXPECT_EQ(ids(loaded->favorites()), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(favourites,
              (QList<ContentKind>{ContentKind::Channel, ContentKind::Movie, ContentKind::Series}));
    const QList<WatchProgress> watching = loaded->continueWatching();
    // The entry with kind "vod" is dropped: that spelling belongs to stored items, while progress
    // entries say "movie".
    ASSERT_EQ(watching.size(), 2) << "a progress entry is a movie or a series";
    EXPECT_EQ(watching[0].kind, ContentKind::Movie);
    EXPECT_EQ(watching[1].kind, ContentKind::Series);
    // Skipping an entry of unknown kind is reported like any other damage.
    EXPECT_TRUE(loaded->takeStartupProblem().has_value());

    // Any change writes the whole file, which is then read back to see how each kind is spelled.
    loaded->addToCollection("Kept", StoredItem{"9", ContentKind::Series, "Nine", std::nullopt});
    const Json written = file();
    std::vector<std::string> kinds;
    for (const Json& entry : written["favorites"])
        kinds.push_back(entry["kind"]);
    // The same ContentKind::Movie is written as "vod" among the favourites and as "movie" among
    // the titles in progress, so the two spellings must not be merged into one.
    EXPECT_EQ(kinds, (std::vector<std::string>{"channel", "vod", "series"}));
    EXPECT_EQ(written["collections"]["Kept"][0]["kind"], "series");
    EXPECT_EQ(written["watching"][0]["kind"], "movie");
    EXPECT_EQ(written["watching"][1]["kind"], "series");
}

TEST_F(LocalStoreTest, ABrokenCollectionOrChannelOrderDropsOnlyItself)
{
    writeFile(R"({"collections":{"Films":[{"id":"1","kind":"vod","name":"One"}],"Broken":7,
                                 "Mixed":[{"id":"2","kind":"vod","name":"Two"},7]},
                  "channelOrder":{"10":["a","b"],"11":"oops","12":["c",{"x":1},4]}})");
    const auto loaded = reopen();
    EXPECT_EQ(loaded->collectionNames(), (QStringList{"Films", "Mixed"}));
    EXPECT_EQ(ids(loaded->collection("Films")), QStringList{"1"});
    // Only the stray 7 is lost; the collection and its readable entry stay.
    EXPECT_EQ(ids(loaded->collection("Mixed")), QStringList{"2"});
    EXPECT_EQ(loaded->channelOrder("10"), (QStringList{"a", "b"}));
    EXPECT_TRUE(loaded->channelOrder("11").isEmpty());
    // The object in the middle is dropped and the number 4 becomes the text "4", so the remaining
    // ids close up in their order.
    EXPECT_EQ(loaded->channelOrder("12"), (QStringList{"c", "4"}));
}

// A store file that is there but cannot be opened (here: a folder in its
// place, since the tests may run as root) is never written over.
TEST_F(LocalStoreTest, AFileThatCannotBeOpenedIsNeverWrittenOver)
{
    // Lets go of the store from SetUp. It changed nothing, so there is no store.json yet and the
    // name is free for the folder.
    store.reset();
    ASSERT_TRUE(QDir(folder.path()).mkdir("store.json"));
    const auto loaded = reopen();
    const std::optional<QString> problem = loaded->takeStartupProblem();
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains("could not be read")) << problem->toStdString();
    EXPECT_EQ(loaded->takeStartupProblem(), std::nullopt) << "told once";
    loaded->toggleFavorite(item("1"));
    EXPECT_TRUE(loaded->isFavorite("1")) << "the run goes on in memory";
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // No copy is set aside either: only a file that was read and found damaged gets one.
    EXPECT_TRUE(QDir(folder.path()).entryList({"store.json.*"}).isEmpty());
    // "Told once" holds per store; the next start meets the same obstacle and tells it again.
    EXPECT_EQ(reopen()->takeStartupProblem().has_value(), true);
}

TEST_F(LocalStoreTest, AnUnreadableFileKeepsDefaultsAndIsKeptAside)
{
    // Taken before the first round. Together with the one added further down it counts the first
    // and the last second alike, so a loop that stays within one second gives 1.
    const qint64 firstSecond = QDateTime::currentSecsSinceEpoch();
    // Nested past any real file: refused before it is built, as damaged.
    const QByteArray deep =
        R"({"prefs":{"junk":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}";
    // Text that is not JSON, JSON that is not an object, bytes that are not valid UTF-8, and
    // nesting 100000 levels deep. All four must end the same way: defaults, the message, and a
    // store that can be used.
    for (const QByteArray& text :
         {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray("\xff\xfe{}"), deep}) {
        writeFile(text);
        const auto loaded = reopen();
        EXPECT_TRUE(loaded->favorites().isEmpty());
        EXPECT_EQ(loaded->takeStartupProblem(),
                  "Your library could not be read and starts empty. The damaged file is kept "
                  "beside the new one.");
        loaded->toggleFavorite(item("1"));
        // The change wrote a proper file over the damaged one; the next round damages it again.
        EXPECT_TRUE(file().is_object());
    }
    // Copies made within the same second share a name: as many as the
    // seconds the loop ran across, however fast or slow the machine.
    const qint64 seconds = QDateTime::currentSecsSinceEpoch() - firstSecond + 1;
    const qsizetype copies =
        QDir(folder.path()).entryList({"store.json.damaged-*"}, QDir::Files).size();
    EXPECT_GE(copies, 1);
    EXPECT_LE(copies, std::min<qint64>(seconds, 3))
        << "copies made within the same second share a name";
}

// A save that fails (here: a folder where the file goes, since the tests may
// run as root) loses nothing: the change stays in memory, the user is told
// once, and the next save that can write writes it.
TEST_F(LocalStoreTest, AFailedSaveIsToldOnceAndWrittenLater)
{
    // Writes store.json once, so that there is a file for the removal below to take away.
    store->toggleFavorite(item("1"));
    QSignalSpy told(store.get(), &LocalStore::changesNotSaved);
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir(folder.path()).mkdir("store.json"));
    store->toggleFavorite(item("2"));
    store->toggleFavorite(item("3"));
    EXPECT_EQ(told.size(), 1) << "told once, not at every change";
    // Both changes whose save failed are still in memory, in the usual order.
    EXPECT_EQ(ids(store->favorites()), (QStringList{"3", "2", "1"}));

    ASSERT_TRUE(QDir(folder.path()).rmdir("store.json"));
    // Nothing has changed since the failure, so this shows that a plain save() still writes what
    // was left over. It also ends the failure, and the next one is told anew.
    store->save(); // as the retry does
    EXPECT_EQ(ids(reopen()->favorites()), (QStringList{"3", "2", "1"}));
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir(folder.path()).mkdir("store.json"));
    store->toggleFavorite(item("4"));
    EXPECT_EQ(told.size(), 2) << "a new failure after a good save is told again";
    ASSERT_TRUE(QDir(folder.path()).rmdir("store.json"));
}

// The secret paths need the Secret Service that scripts/test starts; the
// no-storage case runs as its own CTest entry without a session bus.
bool secretServiceExpected()
{
    // Only the presence of the variables counts, not their value. A test that needs the keyring is
    // skipped, not failed, where none is to be expected.
    return !qEnvironmentVariableIsSet("VELMORA_EXPECT_NO_SECRET_SERVICE") &&
           qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

// A file with the password and the PIN in readable form. One test loads it with protected storage
// at hand, another without.
const QByteArray kLegacyFile =
    R"({"savedAccounts":[{"dnsProfileId":"main","username":"ada","label":"ada","password":"old-secret"}],
        "prefs":{"parentalPin":"2468","subtitleLang":"en"}})";

TEST_F(LocalStoreTest, SecretsLiveInProtectedStorage)
{
    if (!secretServiceExpected())
        GTEST_SKIP() << "no Secret Service in this environment";
    // Awaited on its own because it reports whether the PIN was really stored; addAccount() below
    // gives no such answer.
    ASSERT_TRUE(test::await(store->setParentalPin("1234")));
    store->addAccount("main", "ada", "s3cret");
    // The password is still on its way to the keyring when addAccount() returns, so the file and
    // the next store are looked at only after this.
    test::await(store->secretsSettled());
    const std::string text = file().dump();
    EXPECT_EQ(text.find("1234"), std::string::npos);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(file()["prefs"]["pinSet"], true) << "only the fact that a PIN was set";

    const auto again = reopen();
    EXPECT_EQ(again->parentalPin(), "1234");
    EXPECT_EQ(again->savedAccounts()[0]["password"], "s3cret");

    again->removeAccount("ada");
    // The removal was made through `again`, so it is this store that has to be waited for.
    test::await(again->secretsSettled());
    // The keyring entry is named after the server and the user. Absent says that the entry is
    // gone, not merely that it could not be read.
    EXPECT_EQ(test::await(SecretStore::instance()->read("account:main:ada")).outcome,
              SecretStore::Outcome::Absent);
}

// A typed-in server's address names the provider: only its id is in the file.
TEST_F(LocalStoreTest, TypedInServersKeepTheirAddressInProtectedStorage)
{
    if (!secretServiceExpected())
        GTEST_SKIP() << "no Secret Service in this environment";
    const store::LocalServer mine{"local-1", "iptv.example", "http://iptv.example:8080",
                                  std::nullopt};
    const store::LocalServer other{"local-2", "tv.example", "https://tv.example",
                                   "https://tv.example/epg.xml.gz"};
    store->addLocalServer(mine);
    store->addLocalServer(other);
    // The same user name on two servers, so that removing one server can be seen to spare the
    // account on the other.
    store->addAccount("local-1", "ada", "s3cret");
    store->addAccount("main", "ada", "other");
    test::await(store->secretsSettled());
    const std::string text = file().dump();
    // The word is part of every name and address of both servers, so this one search covers them
    // all.
    EXPECT_EQ(text.find("example"), std::string::npos) << text;
    EXPECT_EQ(file()["localServers"], Json::parse(R"([{"id":"local-2"},{"id":"local-1"}])"));

    auto again = reopen();
    EXPECT_EQ(again->localServers(), (QList<store::LocalServer>{other, mine}));
    EXPECT_EQ(again->localServerAt("http://iptv.example:8080"), mine);

    // Forgetting a server forgets its accounts, and only those.
    again->removeLocalServer("local-1");
    // Forgetting the server also deletes keyring entries: the one with its address and one for
    // each of its accounts. Both are checked below.
    test::await(again->secretsSettled());
    ASSERT_EQ(again->savedAccounts().size(), 1u);
    EXPECT_EQ(again->savedAccounts()[0]["dnsProfileId"], "main");
    EXPECT_EQ(test::await(SecretStore::instance()->read("server:local-1")).outcome,
              SecretStore::Outcome::Absent);
    EXPECT_EQ(test::await(SecretStore::instance()->read("account:local-1:ada")).outcome,
              SecretStore::Outcome::Absent);
    // The fixture's store still has both servers in memory. It is let go first, so the last store
    // shows what `again` left behind.
    store.reset();
    const auto last = reopen();
    EXPECT_EQ(last->localServers(), QList<store::LocalServer>{other});
}

TEST_F(LocalStoreTest, ReadableSecretsOfAnOldFileMoveToProtectedStorage)
{
    if (!secretServiceExpected())
        GTEST_SKIP() << "no Secret Service in this environment";
    writeFile(kLegacyFile);
    auto loaded = reopen();
    // The readable PIN and password work at once, before anything has been moved.
    EXPECT_EQ(loaded->parentalPin(), "2468");
    EXPECT_EQ(loaded->savedAccounts()[0]["password"], "old-secret");
    // Loading alone leaves the file as it is. This save is what writes it without the secrets,
    // once they are in the keyring.
    loaded->toggleFavorite(item("1")); // the next save
    test::await(loaded->secretsSettled());
    const std::string text = file().dump();
    EXPECT_EQ(text.find("old-secret"), std::string::npos);
    EXPECT_EQ(text.find("2468"), std::string::npos);
    EXPECT_EQ(file()["prefs"]["subtitleLang"], "en");
    // Both stores are gone before the next one loads, so the PIN and the password can only come
    // from the keyring.
    loaded.reset();
    store.reset();
    const auto again = reopen();
    EXPECT_EQ(again->parentalPin(), "2468");
    EXPECT_EQ(again->savedAccounts()[0]["password"], "old-secret");
}

// The default PIN opens locked items only while no PIN was ever set. A PIN
// that was set but is not in protected storage any more opens nothing.
TEST_F(LocalStoreTest, APinThatWasSetButIsGoneOpensNothing)
{
    if (!secretServiceExpected())
        GTEST_SKIP() << "no Secret Service in this environment";
    EXPECT_EQ(store->parentalPin(), "5739");
    // True although nothing was read: with no PIN ever set there is nothing missing, and the
    // default stands.
    EXPECT_TRUE(test::await(store->readPinAgain()));
    // Says that a PIN was set, while the keyring has none under this test's service name.
    writeFile(R"({"prefs":{"pinSet":true}})");
    const auto again = reopen();
    EXPECT_EQ(again->parentalPin(), std::nullopt);
    EXPECT_FALSE(test::await(again->readPinAgain()));
}

// These lock the keyring, so they run as their own test in a session bus and
// keyring of their own (tests/support/with_own_keyring.sh).
bool ownKeyring()
{
    // Presence alone decides; locking would disturb others using the same keyring, so these tests
    // run only where it is their own.
    return qEnvironmentVariableIsSet("VELMORA_OWN_KEYRING");
}

TEST_F(LocalStoreTest, LockedKeyringKeepsLockedItemsLockedUntilItOpens)
{
    if (!ownKeyring())
        GTEST_SKIP() << "runs as its own test with a keyring of its own";
    ASSERT_TRUE(test::await(store->setParentalPin("1234")));
    ASSERT_TRUE(test::lockKeyring());
    // A new store is needed here, because the first one still has the PIN in memory and would
    // answer despite the lock.
    auto again = reopen();
    EXPECT_EQ(again->parentalPin(), std::nullopt) << "never the default";
    EXPECT_FALSE(test::await(again->readPinAgain()));

    ASSERT_TRUE(test::unlockKeyring());
    // The same store object succeeds now: a failed read is not remembered as final, so no restart
    // is needed once the keyring opens.
    EXPECT_TRUE(test::await(again->readPinAgain())) << "tried again at the next use";
    EXPECT_EQ(again->parentalPin(), "1234");
}

TEST_F(LocalStoreTest, LockedKeyringRefusesANewPinAndTheOldOneStays)
{
    if (!ownKeyring())
        GTEST_SKIP() << "runs as its own test with a keyring of its own";
    QSignalSpy changes(store.get(), &LocalStore::locksChanged);
    ASSERT_TRUE(test::await(store->setParentalPin("1234")));
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(test::lockKeyring());
    // The keyring is asked first and the new PIN is taken over only if it was stored. Otherwise
    // the PIN in use would change back at the next start.
    EXPECT_FALSE(test::await(store->setParentalPin("4321")));
    EXPECT_EQ(store->parentalPin(), "1234");
    EXPECT_EQ(changes.count(), 1) << "a PIN not kept is not told as changed";

    ASSERT_TRUE(test::unlockKeyring());
    EXPECT_TRUE(test::await(store->setParentalPin("4321"))) << "a refusal does not stick";
    EXPECT_EQ(reopen()->parentalPin(), "4321");
}

TEST_F(LocalStoreTest, LockedKeyringKeepsAPasswordToTryAgain)
{
    if (!ownKeyring())
        GTEST_SKIP() << "runs as its own test with a keyring of its own";
    QSignalSpy told(store.get(), &LocalStore::secretNotKept);
    Notices notices(nullptr);
    QSignalSpy posted(&notices, &Notices::posted);
    // Connected before the first failure, since the store tells it only once in a run.
    tellWhatTheStoreCannotKeep(store.get(), &notices);
    ASSERT_TRUE(test::lockKeyring());
    store->addAccount("main", "ada", "s3cret");
    // Lets the first failure finish before the second account is added, so these are two separate
    // failures that still give one message.
    test::await(store->secretsSettled());
    store->addAccount("main", "bob", "b0b");
    test::await(store->secretsSettled());
    EXPECT_EQ(told.size(), 1) << "told once a run";
    ASSERT_EQ(posted.size(), 1);
    // The second argument of the signal holds the text shown to the user.
    EXPECT_TRUE(posted[0][1].toString().contains("password could not be saved"));
    // Ada is second, because bob was added after her.
    EXPECT_EQ(store->savedAccounts()[1]["password"], "s3cret") << "held for the run";
    EXPECT_EQ(file().dump().find("s3cret"), std::string::npos);

    ASSERT_TRUE(test::unlockKeyring());
    // An unrelated change is enough: each save tries again to store the passwords that are still
    // waiting, here both of them.
    store->toggleFavorite(item("1")); // the next save
    test::await(store->secretsSettled());
    for (const auto& [key, password] :
         {std::pair{"account:main:ada", "s3cret"}, std::pair{"account:main:bob", "b0b"}}) {
        const SecretStore::Reading stored = test::await(SecretStore::instance()->read(key));
        EXPECT_EQ(stored.outcome, SecretStore::Outcome::Done) << key;
        EXPECT_EQ(stored.text, password) << key;
    }
}

TEST_F(LocalStoreTest, LockedKeyringDeletesARemovedLoginAtTheNextStart)
{
    if (!ownKeyring())
        GTEST_SKIP() << "runs as its own test with a keyring of its own";
    store->addAccount("main", "ada", "s3cret");
    test::await(store->secretsSettled());
    ASSERT_TRUE(test::lockKeyring());
    // The account leaves the list at once, but its keyring entry cannot be deleted while the
    // keyring is locked.
    store->removeAccount("ada");
    test::await(store->secretsSettled());
    // Only the name of the entry is noted in the file, without the password. This lets a later run
    // finish the deletion.
    EXPECT_EQ(file()["secretsToRemove"], Json::parse(R"(["account:main:ada"])"));
    store.reset(); // the run ends with the keyring still locked

    ASSERT_TRUE(test::unlockKeyring());
    // Loading alone starts the deletion that was left over; no change is made before the check.
    store = reopen();
    test::await(store->secretsSettled());
    const SecretStore::Reading stored =
        test::await(SecretStore::instance()->read("account:main:ada"));
    EXPECT_EQ(stored.outcome, SecretStore::Outcome::Absent) << "deleted at the next start";
    EXPECT_FALSE(file().contains("secretsToRemove")) << "and no longer named";
    EXPECT_TRUE(store->savedAccounts().empty());
}

TEST_F(LocalStoreTest, WithoutProtectedStorageSecretsStayInMemory)
{
    if (!qEnvironmentVariableIsSet("VELMORA_EXPECT_NO_SECRET_SERVICE"))
        GTEST_SKIP() << "runs as its own test without a session bus";
    EXPECT_EQ(store->parentalPin(), "5739") << "nothing could ever have been stored";
    // The refused PIN must not count as "set": the default still answers afterwards, or the user
    // would be locked out by a PIN that exists nowhere.
    EXPECT_FALSE(test::await(store->setParentalPin("1111")));
    EXPECT_EQ(store->parentalPin(), "5739");

    writeFile(kLegacyFile);
    auto loaded = reopen();
    // Attached after loading, so it counts only what is told from here on.
    QSignalSpy told(loaded.get(), &LocalStore::secretNotKept);
    EXPECT_EQ(loaded->parentalPin(), "2468");
    EXPECT_EQ(loaded->savedAccounts()[0]["password"], "old-secret");
    loaded->addAccount("main", "bob", "bobs-secret");
    test::await(loaded->secretsSettled());
    EXPECT_EQ(told.size(), 1);
    EXPECT_FALSE(test::await(loaded->setParentalPin("9999")));
    EXPECT_EQ(loaded->parentalPin(), "2468") << "a PIN that could not be stored is not taken";
    // The new account stands first, and its password is available for this run although it could
    // be stored nowhere.
    EXPECT_EQ(loaded->savedAccounts()[0]["password"], "bobs-secret");
    // The file has been rewritten by now. Losing the old readable secrets at the next start is
    // accepted over leaving them in it.
    const std::string text = file().dump();
    for (const char* secret : {"old-secret", "bobs-secret", "9999", "2468"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The rest of the store works as ever.
    loaded->toggleFavorite(item("1"));
    store.reset();
    const auto again = reopen();
    EXPECT_EQ(ids(again->favorites()), QStringList{"1"});
    EXPECT_EQ(again->parentalPin(), std::nullopt) << "a PIN was set and cannot be read";
    // The account is still listed with its user name, but the password key is missing altogether
    // rather than empty.
    EXPECT_FALSE(again->savedAccounts()[0].contains("password"));
}

TEST(DataFolder, FollowsAppDataElseTheUsersDataFolder)
{
    const QByteArray saved = qgetenv("APPDATA");
    // The variable wins on whatever platform the test runs, so the first check does not depend on
    // the system.
    qputenv("APPDATA", "/tmp/somewhere");
    EXPECT_EQ(dataFolder(), "/tmp/somewhere/VelmoraTV");
    qunsetenv("APPDATA");
    const QString folder = dataFolder();
    EXPECT_EQ(folder,
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/VelmoraTV");
    // Guards against falling back to the temporary folder, where a library would not last.
    EXPECT_NE(folder, QDir::tempPath() + "/VelmoraTV");
    qputenv("APPDATA", saved);
}

} // namespace

namespace {

// A store process killed in the middle of a save leaves the old file or the
// new one, never a torn one.
class LocalStoreCrashTest : public ::testing::Test
{
protected:
    // There is no store member here: the file is shared with a helper process, and each test
    // decides how long its own store lives beside it.
    QTemporaryDir folder;

    // Returns the process not yet started. It has no parent, so the caller owns it and must delete
    // it; both tests put it into a unique_ptr.
    QProcess* helper(const char* mode)
    {
        auto* process = new QProcess();
        process->setProgram(VELMORA_STORE_CRASH_HELPER);
        process->setArguments({folder.path(), mode});
        // Lets the helper's error output appear in the test's own, where it explains an unexpected
        // end.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return process;
    }
    // Fails the test if the file is missing at any moment it is asked for. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value. Torn text parses to a discarded
    // value, which is no object.
    Json fileNow() const
    {
        QFile f(folder.filePath("store.json"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
};

TEST_F(LocalStoreCrashTest, KilledBetweenWriteAndRenameKeepsTheOldFile)
{
    {
        // Lives in a block of its own, so that it is gone before the helper works on the same
        // folder.
        LocalStore store(folder.path());
        test::await(store.load());
        store.toggleFavorite({"old", ContentKind::Movie, "Kept", std::nullopt});
    }
    const Json before = fileNow();
    std::unique_ptr<QProcess> process(helper("before-rename"));
    process->start();
    ASSERT_TRUE(process->waitForFinished(60000));
    // Proves that the helper really died in the middle. Had it ended normally, an unchanged file
    // would say nothing about the save.
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(fileNow(), before);
    // The old file must not only be unchanged but also load as usual after the crash.
    LocalStore reloaded(folder.path());
    test::await(reloaded.load());
    ASSERT_EQ(reloaded.favorites().size(), 1);
    EXPECT_EQ(reloaded.favorites()[0].id, "old");
}

TEST_F(LocalStoreCrashTest, KilledAtRandomMomentsAlwaysLeavesAWholeFile)
{
    {
        LocalStore store(folder.path());
        test::await(store.load());
        store.toggleFavorite({"first", ContentKind::Movie, "First", std::nullopt});
    }
    // Each round goes on from the file the last kill left, so damage from one round would also
    // reach the next.
    for (int round = 0; round < 5; ++round) {
        std::unique_ptr<QProcess> process(helper("loop"));
        process->start();
        // Only a state to compare with: once the file differs from it, the helper is known to be
        // saving. Asking again and again also checks that the file is there between two saves.
        const QByteArray before = fileNow().dump().c_str();
        ASSERT_TRUE(process->waitForStarted());
        // Once it is saving, let it go on a little, then cut it off mid-stream.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QByteArray(fileNow().dump().c_str()) != before; }, 30000))
            << "the helper never saved";
        // Waits 50, 87, 124, 161 and 198 ms in the five rounds, so that the kills hit different
        // points of the save.
        test::settle(50 + 37 * round);
        // Ends the process without letting it finish or tidy up, as a crash or a power cut would.
        process->kill();
        process->waitForFinished();
        const Json now = fileNow();
        // Stops the test here, because the next line looks inside the object.
        ASSERT_TRUE(now.is_object()) << "round " << round;
        EXPECT_TRUE(now["favorites"].is_array());
    }
}

} // namespace

// Recordings read back whole; an entry that is broken or names no account
// is left out, the others load, and a wrong-typed length reads as none.
TEST_F(LocalStoreTest, RecordingsReadBackAndBrokenEntriesAreLeftOut)
{
    // Entry b has an unknown state, c names no account, d has text for its start time, and the
    // last is no entry at all. In e only the length is wrong, which is forgiven and read as 0.
    writeFile(R"({"recordings":[
        {"id":"a","account":"k1","channelId":"7","title":"News","state":"done",
         "file":"/v/News.ts","recordedAtMs":5,"seconds":61.5,"positionSecs":20},
        {"id":"b","account":"k1","channelId":"7","state":"taped"},
        {"id":"c","channelId":"7","state":"scheduled"},
        {"id":"d","account":"k1","channelId":"8","state":"missed","reason":"Gone",
         "seconds":"long","startMs":"soon"},
        {"id":"e","account":"k2","channelId":"9","state":"scheduled","startMs":100,
         "endMs":200,"programmeStartMs":160,"seconds":"long"},
        "nonsense"]})");
    const auto loaded = reopen();
    // Hides the ids() helper inside this test; that one takes stored items, not recordings.
    QStringList ids;
    for (const Recording& entry : loaded->recordings().entries())
        ids.append(entry.id);
    EXPECT_EQ(ids, (QStringList{"a", "e"}));
    // A copy, so that it can still be compared after the list is changed and loaded again.
    const Recording a = *loaded->recordings().find("a");
    EXPECT_EQ(a.state, Recording::State::Done);
    EXPECT_EQ(a.seconds, 61.5);
    EXPECT_EQ(a.positionSecs, 20);
    EXPECT_EQ(loaded->recordings().find("e")->seconds, 0.0);
    EXPECT_EQ(loaded->recordings().find("e")->endMs, 200);
    EXPECT_EQ(loaded->recordings().find("e")->programmeStartMs, 160);

    // Removing an entry saves the file by itself, as the store opened next shows.
    loaded->recordings().remove("e");
    EXPECT_EQ(reopen()->recordings().find("a"), a) << "written as read";
    EXPECT_FALSE(reopen()->recordings().find("e"));
}
