/*
 * Drives the library screen and the detail pages' actions, with no window, against a LocalStore in
 * a temporary folder. The tests change the store directly or through these objects, then compare
 * the rows or the picker with the store's own answers. Navigation is caught in a list instead of
 * being carried out. Messages go through the shared Notices instance, whose posted signal supplies
 * the id needed to answer Undo. The store has to be loaded before a test uses it, and its secrets
 * settled before it is destroyed.
 */
#include "core/services/local_store.h"
#include "features/library/screens/library_screen.h"
#include "shared/services/notices.h"
#include "shared/widgets/library_actions.h"
#include "support/await.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The library over a store of its own; no provider is needed.
class LibraryTest : public ::testing::Test
{
protected:
    // Declared before the store because members are destroyed in reverse order: the directory
    // outlives the store that works in it.
    QTemporaryDir folder;
    std::unique_ptr<LocalStore> store;
    QStringList pushed;

    void SetUp() override
    {
        store = std::make_unique<LocalStore>(folder.path());
        test::await(store->load());
    }
    void TearDown() override { test::await(store->secretsSettled()); }

    Services services()
    {
        // Starts from the shared instances and replaces just the store and the navigation, so
        // Notices::instance() is still the one the screen posts to. The raw store pointer and the
        // captured this hold as long as the fixture, which outlives the screens local to a test
        // body.
        Services own = Services::instances();
        own.store = store.get();
        own.navigator.push = [this](const QString& location) { pushed.append(location); };
        return own;
    }

    // Gives each row as "title:count" in display order, so one comparison checks names, order and
    // sizes together.
    static QStringList titles(LibraryScreen& screen)
    {
        QStringList out;
        for (const LibrarySection& section : screen.sections()->sections())
            out.append(section.title + ":" + QString::number(section.entries.size()));
        return out;
    }
};

const StoredItem dune{"7", ContentKind::Movie, "Dune", QString("http://img/7.jpg")};
const StoredItem dark{"500", ContentKind::Series, "Dark", std::nullopt};
const StoredItem news{"1001", ContentKind::Channel, "News 1 HD", std::nullopt};

TEST_F(LibraryTest, RowsFollowTheStoreWithChannelsInARowOfTheirOwn)
{
    LibraryScreen screen;
    screen.setServices(services());
    store->toggleFavorite(news);
    // With no film or series among the favorites there is no "Favorites" row at all, while an
    // empty collection does keep its row ("Weekend:0" below).
    EXPECT_EQ(titles(screen), QStringList({"Favorite Channels:1"}));

    // Changes made elsewhere (a detail page, a cloud pull) show at once.
    store->toggleFavorite(dune);
    store->toggleFavorite(dark);
    EXPECT_FALSE(screen.empty());
    EXPECT_EQ(titles(screen), QStringList({"Favorites:2", "Favorite Channels:1"}));
    EXPECT_EQ(screen.sections()->sections()[0].entries[0].id, "500") << "newest first";

    EXPECT_FALSE(screen.newCollection("   "));
    EXPECT_TRUE(screen.newCollection("  Weekend "));
    EXPECT_TRUE(screen.newCollection("Weekend")); // the same name changes nothing
    EXPECT_EQ(titles(screen), QStringList({"Favorites:2", "Favorite Channels:1", "Weekend:0"}));
    store->addToCollection("Weekend", dune);
    EXPECT_EQ(titles(screen), QStringList({"Favorites:2", "Favorite Channels:1", "Weekend:1"}));

    // Rows are now 0 Favorites (Dark, Dune), 1 Favorite Channels, 2 Weekend (Dune). The first two
    // calls push a series and a movie route; row 5 does not exist and pushes nothing, so the list
    // stays at two.
    screen.open(0, 0);
    screen.open(2, 0);
    screen.open(5, 0); // nothing there
    EXPECT_EQ(pushed, QStringList({"/series/500", "/movies/7"}));
    // A favourite channel plays live.
    screen.open(1, 0);
    // The push may come after open() has returned, hence the wait; asserting the size also guards
    // the pushed[2] reads below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.size() == 3; }, 2000));
    EXPECT_TRUE(pushed[2].startsWith("/player?url=")) << pushed[2].toStdString();
    EXPECT_TRUE(pushed[2].contains("&title=News%201%20HD&type=live")) << pushed[2].toStdString();

    // "Remove" takes a title out of the row it is in, and only there.
    screen.remove(0, 1);
    // Entry 1 of Favorites was Dune. Dark keeps that row alive, so Weekend is still row 2 for the
    // next removal; the channel goes last because its row then disappears and the later rows move
    // up.
    EXPECT_FALSE(store->isFavorite("7"));
    EXPECT_TRUE(store->inCollection("Weekend", "7"));
    screen.remove(2, 0);
    EXPECT_FALSE(store->inCollection("Weekend", "7"));
    screen.remove(1, 0);
    EXPECT_FALSE(store->isFavorite("1001"));
    EXPECT_EQ(titles(screen), QStringList({"Favorites:1", "Weekend:0"}));
}

// A deleted collection goes at once; "Undo" puts it back where it was, with
// its titles in their order.
TEST_F(LibraryTest, UndoRestoresADeletedCollection)
{
    store->createCollection("A");
    store->createCollection("B");
    store->createCollection("C");
    store->addToCollection("B", dune);
    store->addToCollection("B", dark); // B: Dark, Dune
    LibraryScreen screen;
    screen.setServices(services());
    QSignalSpy posted(Notices::instance(), &Notices::posted);

    screen.deleteCollection("B");
    EXPECT_EQ(store->collectionNames(), QStringList({"A", "C"}));
    EXPECT_EQ(titles(screen), QStringList({"A:0", "C:0"}));
    ASSERT_EQ(posted.count(), 1);
    // The signal's arguments used here are 0 the message's id, 2 its duration in milliseconds
    // (kUndoTime counts seconds), 3 the action's label and 4 whether it takes the keys.
    EXPECT_EQ(posted[0][2].toInt(), LibraryScreen::kUndoTime.count() * 1000);
    EXPECT_EQ(posted[0][3].toString(), "Undo");
    EXPECT_TRUE(posted[0][4].toBool()) << "a remote reaches Undo: the message takes the keys";

    Notices::instance()->choose(posted[0][0].toInt());
    EXPECT_EQ(store->collectionNames(), QStringList({"A", "B", "C"}));
    const QList<StoredItem> restored = store->collection("B");
    ASSERT_EQ(restored.size(), 2);
    EXPECT_EQ(restored[0].id, "500");
    EXPECT_EQ(restored[1].id, "7");
    EXPECT_EQ(titles(screen), QStringList({"A:0", "B:2", "C:0"}));

    // Made again meanwhile under the same name: the titles it lacks join it.
    screen.deleteCollection("B");
    store->createCollection("B");
    store->addToCollection("B", dune);
    // Index 1 is the second deletion's message, which relies on the first undo having posted none.
    Notices::instance()->choose(posted[1][0].toInt());
    // The new B was created after C and keeps that place, unlike the plain undo above. It already
    // held Dune, so Undo adds just Dark: two titles, not three.
    EXPECT_EQ(store->collectionNames(), QStringList({"A", "C", "B"}));
    EXPECT_EQ(store->collection("B").size(), 2);
}

// The detail pages' buttons and the collection picker.
TEST_F(LibraryTest, ActionsAndPicker)
{
    LibraryActions actions;
    actions.setServices(services());
    actions.setItemId(dune.id);
    actions.setKind(dune.kind);
    actions.setName(dune.name);
    actions.setImageUrl(*dune.imageUrl);
    EXPECT_FALSE(actions.favorite());
    actions.toggleFavorite();
    EXPECT_TRUE(actions.favorite());
    EXPECT_EQ(store->favorites().first(), dune);

    CollectionChoices* choices = actions.collections();
    EXPECT_EQ(choices->rowCount(), 0);
    EXPECT_FALSE(choices->create("  "));
    EXPECT_TRUE(choices->create(" Sci-Fi "));
    ASSERT_EQ(choices->rowCount(), 1);
    const auto first = choices->index(0);
    EXPECT_EQ(choices->data(first, CollectionChoices::NameRole), "Sci-Fi");
    // Creating a collection from the picker also puts the current title in it.
    EXPECT_TRUE(choices->data(first, CollectionChoices::TickedRole).toBool());
    EXPECT_EQ(store->collection("Sci-Fi"), QList<StoredItem>({dune}));

    // Made elsewhere, a collection shows in the open picker.
    store->createCollection("Later");
    ASSERT_EQ(choices->rowCount(), 2);
    choices->toggle(1);
    EXPECT_TRUE(store->inCollection("Later", "7"));
    choices->toggle(0);
    EXPECT_FALSE(store->inCollection("Sci-Fi", "7"));
    EXPECT_FALSE(choices->data(first, CollectionChoices::TickedRole).toBool());

    // Creating under an existing name ticks the title into that one, once.
    EXPECT_TRUE(choices->create("Later"));
    // Dune was already in "Later" from toggle(1), so create() neither doubles it nor unticks it.
    EXPECT_EQ(store->collection("Later").size(), 1);
    EXPECT_EQ(store->collectionNames(), QStringList({"Sci-Fi", "Later"}));
}

} // namespace
