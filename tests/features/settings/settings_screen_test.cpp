/*
 * Tests the settings page as a model, without a window: it finds a tile by its action, activates
 * that row, answers the picker or prompt, and checks what the store, the navigation or the notices
 * received. Tiles come and go with the state, so rows are looked up by action and not written as
 * numbers. The store is shared between the page and the test, which lets a test prepare values
 * before the page is built and see tiles follow later changes. PIN prompts take their answers from
 * a list that the test fills beforehand.
 */
#include "core/services/app_settings.h"
#include "core/services/xtream_session.h"
#include "features/settings/screens/settings_screen.h"
#include "support/screens_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

class SettingsTest : public test::ScreensTest
{
protected:
    // For tests that read pins->told; the others pass services() as it is.
    Services withNotices()
    {
        Services own = services();
        own.notices = &pins->notices;
        return own;
    }

    // Gives -1 when the page does not show the action, which is how tests check that a tile is
    // absent. The row holds only while the set of tiles stays the same.
    static int rowOf(SettingsScreen& screen, SettingsAction action)
    {
        const auto& tiles = screen.tiles()->tiles();
        for (qsizetype row = 0; row < tiles.size(); ++row)
            if (tiles[row].action == action)
                return int(row);
        return -1;
    }
    // A missing tile gives an empty string, so a comparison with the expected text fails without
    // reading outside the list.
    static QString subtitleOf(SettingsScreen& screen, SettingsAction action)
    {
        const int row = rowOf(screen, action);
        return row < 0 ? QString() : screen.tiles()->tiles()[row].subtitle;
    }
    // Keeps the picker's order, so an index into this list is also the row that choose() and
    // switchTo() take.
    static QStringList labels(SettingsScreen& screen)
    {
        QStringList out;
        for (const auto& choice : screen.choices()->choices())
            out.append(choice.label);
        return out;
    }
    // The label of the choice the picker shows as current, or an empty string if none is marked.
    static QString marked(SettingsScreen& screen)
    {
        const int row = screen.choices()->chosen();
        return row < 0 ? QString() : screen.choices()->choices()[row].label;
    }
};

// Each picker shows what is stored (an unknown value as its default), and
// a choice stores the value the rest of the product reads.
TEST_F(SettingsTest, PickersShowAndStoreThePreferences)
{
    struct Case
    {
        SettingsAction action;
        Json stored; // under `key`, or null for none
        const char* key;
        const char* subtitle;
        const char* marked;
        const char* choose;
        // Compared as JSON, so the kind of value counts too: a number for minutes and speeds, a
        // boolean for the clock, a string for language and quality.
        Json expected;
    };
    // The cases share one store and run in order, so for each key the case with nothing stored
    // must come before those that store something. "es" and 999 match no choice on offer, and show
    // as "Off" and "5 min".
    const Case cases[] = {
        {SettingsAction::Speed, nullptr, "playbackSpeed", "1.0x", "1.0x", "2.0x", 2.0},
        {SettingsAction::Speed, 1, "playbackSpeed", "1.0x", "1.0x", "0.75x", 0.75},
        {SettingsAction::Speed, 1.25, "playbackSpeed", "1.25x", "1.25x", "1.0x", 1.0},
        {SettingsAction::Language, "es", "subtitleLang", "Off", "Off", "German", "de"},
        {SettingsAction::Language, "fr", "subtitleLang", "French", "French", "Off", "off"},
        {SettingsAction::Quality, nullptr, "preferredQuality", "Auto", "Auto", "Low", "Low"},
        {SettingsAction::TimeFormat, nullptr, "epg24h", "24-hour", "24-hour", "12-hour", false},
        {SettingsAction::TimeFormat, false, "epg24h", "12-hour", "12-hour", "24-hour", true},
        {SettingsAction::RecordBefore, nullptr, "recordBefore", "1 min", "1 min", "None", 0},
        {SettingsAction::RecordAfter, nullptr, "recordAfter", "5 min", "5 min", "15 min", 15},
        {SettingsAction::RecordAfter, 999, "recordAfter", "5 min", "5 min", "30 min", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored.dump());
        // Null means the key is left untouched, not that null is written to it.
        if (!c.stored.is_null())
            store->prefs()->set(c.key, c.stored);
        // A new page for each case, built after the value is stored, so the first subtitle comes
        // from the store and not from an earlier choice.
        SettingsScreen screen;
        screen.setServices(services());
        EXPECT_EQ(subtitleOf(screen, c.action), c.subtitle);

        QSignalSpy opened(&screen, &SettingsScreen::pickerRequested);
        screen.activate(rowOf(screen, c.action));
        // Checked without waiting: the picker is requested before activate() returns.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(marked(screen), c.marked);
        screen.choose(int(labels(screen).indexOf(c.choose)));
        // The label is turned into the stored value: "15 min" becomes 15, "None" becomes 0 and
        // "12-hour" makes epg24h false. The null default would expose a key that was never
        // written.
        EXPECT_EQ(store->prefs()->value(c.key, nullptr), c.expected);
        EXPECT_EQ(subtitleOf(screen, c.action), c.choose) << "the tile follows the store";

        screen.choose(0); // a picker already answered takes no second choice
        EXPECT_EQ(store->prefs()->value(c.key, nullptr), c.expected);
    }
}

TEST_F(SettingsTest, SwitchAccountShowsWithTwoSavedLoginsAndForgetsAUserEverywhere)
{
    store->addAccount("velmora-main", "alice", "a1");
    {
        SettingsScreen one;
        one.setServices(services());
        EXPECT_EQ(rowOf(one, SettingsAction::SwitchAccount), -1)
            << "one saved login offers no switch";
    }
    // Logins are counted by server and user together, so alice on two servers makes two, and bob
    // brings the total to three.
    store->addAccount("velmora-backup", "alice", "a2");
    store->addAccount("velmora-main", "bob", "b1");
    SettingsScreen screen;
    screen.setServices(withNotices());
    EXPECT_EQ(subtitleOf(screen, SettingsAction::SwitchAccount), "3 saved logins");
    EXPECT_EQ(screen.tiles()->tiles().last().title, "Sign Out");
    EXPECT_TRUE(screen.tiles()->tiles().last().danger);

    QSignalSpy opened(&screen, &SettingsScreen::accountsRequested);
    screen.activate(rowOf(screen, SettingsAction::SwitchAccount));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(labels(screen), QStringList({"bob", "alice", "alice"})) << "newest first";
    QStringList servers;
    for (const auto& choice : screen.choices()->choices())
        servers.append(choice.detail);
    EXPECT_EQ(servers, QStringList({"Velmora Main", "Velmora Backup", "Velmora Main"}))
        << "each login names its server under the user name";
    // Row 1 is alice on Velmora Backup, yet her login on Velmora Main goes as well. That leaves
    // only bob, and with a single login the switch tile disappears.
    screen.forgetAccount(1);
    ASSERT_EQ(store->savedAccounts().size(), 1u);
    EXPECT_EQ(store->savedAccounts()[0]["username"], "bob");
    EXPECT_EQ(rowOf(screen, SettingsAction::SwitchAccount), -1);
}

TEST_F(SettingsTest, SwitchingSignsInAgainWithEmptiedCachesOrSaysWhy)
{
    // Three calls leave two logins: the last has the same server and user as the first, so it
    // replaces the wrong password and moves "duo" to the top.
    store->addAccount("velmora-noguide", "duo", "wrong");
    store->addAccount("velmora-noguide", "duo-typo", "x");
    store->addAccount("velmora-noguide", "duo", "duo");
    SettingsScreen screen;
    screen.setServices(withNotices());
    // Puts a list in the cache so that the check after the switch can tell an emptied cache from
    // one that never held anything.
    ContentCache::instance()->setCategories(ContentKind::Movie, {Category{"1", "Old"}});

    QSignalSpy switched(&screen, &SettingsScreen::switched);
    screen.activate(rowOf(screen, SettingsAction::SwitchAccount));
    ASSERT_EQ(labels(screen), QStringList({"duo", "duo-typo"}));
    screen.switchTo(0);
    ASSERT_TRUE(switched.wait(10000));
    EXPECT_EQ(went, QStringList{"/loading"});
    EXPECT_EQ(XtreamSession::instance()->username, "duo");
    EXPECT_FALSE(ContentCache::instance()->categories(ContentKind::Movie))
        << "the old account's lists are gone";

    // The successful switch left the order alone, so row 1 is still "duo-typo", whose password the
    // backend refuses.
    screen.activate(rowOf(screen, SettingsAction::SwitchAccount));
    screen.switchTo(1);
    // Ends at the first notice of the whole test, so it also relies on the successful switch
    // having told the user nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pins->told.isEmpty(); }, 10000));
    EXPECT_EQ(pins->told.last(), "Could not switch: Invalid username or password");
    // Still the one signal from the first switch: a failed one reports through the notice alone.
    EXPECT_EQ(switched.size(), 1);
}

TEST_F(SettingsTest, ParentalSettingsNeedThePin)
{
    SettingsScreen screen;
    screen.setServices(withNotices());
    QSignalSpy newPin(&screen, &SettingsScreen::newPinRequested);
    // Kept for the whole test, as switching this setting changes the tile's text and icon but not
    // its place.
    const int hide = rowOf(screen, SettingsAction::HideAdult);
    EXPECT_EQ(screen.tiles()->tiles()[hide].icon, "eye");

    pins->replies = {false};
    screen.activate(hide);
    // Nothing signals that a change did not happen, so the test gives the event loop 50 ms in
    // which a wrong one would show.
    QTest::qWait(50);
    EXPECT_FALSE(store->prefs()->hideAdult()) << "a cancelled PIN leaves it as it was";
    pins->replies = {true};
    screen.activate(hide);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->prefs()->hideAdult(); }, 2000));
    EXPECT_EQ(subtitleOf(screen, SettingsAction::HideAdult), "On — adult content hidden");
    EXPECT_EQ(screen.tiles()->tiles()[hide].icon, "eye_off");
    pins->replies = {true};
    screen.activate(hide);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->prefs()->hideAdult(); }, 2000))
        << "turning it off needs the PIN too";
    // One prompt per press, the cancelled one included.
    EXPECT_EQ(pins->prompts, QStringList({"Enter PIN", "Enter PIN", "Enter PIN"}));

    pins->replies = {false};
    screen.activate(rowOf(screen, SettingsAction::ChangePin));
    QTest::qWait(50);
    EXPECT_EQ(newPin.size(), 0) << "a wrong current PIN never reaches the new-PIN dialog";
    pins->replies = {true};
    screen.activate(rowOf(screen, SettingsAction::ChangePin));
    // wait() counts only signals that arrive after it starts, so the size check covers one sent
    // while activate() was still running.
    ASSERT_TRUE(newPin.wait(2000) || newPin.size() == 1);
    EXPECT_EQ(pins->prompts.last(), "Enter current PIN");
    // Stands for the dialog reporting success; the page answers with the notice.
    screen.newPinSaved();
    EXPECT_EQ(pins->told.last(), "PIN updated");
}

// The tile names the default PIN (the configured one) only while no PIN of
// the user's own is set; then it shows no digits to the room.
TEST_F(SettingsTest, ChangePinShowsNoDigitsOnceAPinIsSet)
{
    const QString builtIn = AppSettings::current().defaultParentalPin;
    // Changed before the page is built, and to a value of the test's own, so the subtitle shows
    // that the tile reads the configuration.
    AppSettings::current().defaultParentalPin = "8080";
    SettingsScreen screen;
    screen.setServices(services());
    EXPECT_EQ(subtitleOf(screen, SettingsAction::ChangePin), "Default is 8080 — set a 4-digit PIN");
    // Waits for the save to finish, since the subtitle is read straight afterwards.
    ASSERT_TRUE(test::await(store->setParentalPin("2468")));
    const QString subtitle = subtitleOf(screen, SettingsAction::ChangePin);
    EXPECT_EQ(subtitle, "A PIN is set — change it");
    EXPECT_FALSE(subtitle.contains(QRegularExpression("[0-9]")));
    AppSettings::current().defaultParentalPin = builtIn;
}

TEST_F(SettingsTest, PagesOpenOverTheSettingsAndSignOutLeaves)
{
    SettingsScreen screen;
    screen.setServices(services());
    EXPECT_EQ(subtitleOf(screen, SettingsAction::Profiles),
              "Optional — sign in to sync across devices");
    // Set in the store while the page is open: the tile must follow without the page being built
    // again.
    store->setProfile(QString("p-1"), QString("Ana"));
    EXPECT_EQ(subtitleOf(screen, SettingsAction::Profiles), "Signed in as Ana · synced");
    EXPECT_EQ(SettingsScreen::version(), "Version 1.7.7");

    for (const SettingsAction action :
         {SettingsAction::Playlist, SettingsAction::Multiview, SettingsAction::Profiles})
        screen.activate(rowOf(screen, action));
    // These pages are pushed, so the settings stay beneath them, whereas signing out below is
    // recorded as a move to "/login".
    EXPECT_EQ(pushed, QStringList({"/playlist-settings", "/multiview", "/profiles"}));

    screen.activate(rowOf(screen, SettingsAction::ResumeLast));
    // The default passed is true, so reading false proves that the press stored a value.
    EXPECT_EQ(store->prefs()->value("resumeLast", true), false);
    EXPECT_EQ(subtitleOf(screen, SettingsAction::ResumeLast), "Off");
    EXPECT_EQ(subtitleOf(screen, SettingsAction::AutoSignIn),
              "On — the last account signs in at start");
    screen.activate(rowOf(screen, SettingsAction::AutoSignIn));
    EXPECT_FALSE(store->prefs()->autoSignIn());
    EXPECT_EQ(subtitleOf(screen, SettingsAction::AutoSignIn), "Off");

    QSignalSpy left(&screen, &SettingsScreen::signedOut);
    screen.activate(rowOf(screen, SettingsAction::SignOut));
    // The signal may come during activate() or later, so the count is checked first and the wait
    // runs only if it is still missing.
    ASSERT_TRUE(left.size() == 1 || left.wait(2000));
    EXPECT_EQ(went, QStringList{"/login"});
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());
}

} // namespace
