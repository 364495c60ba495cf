/*
 * Runs the login screen, the loading screen, the automatic updates and the shell's route table,
 * mostly against local peer servers that log requests and can be told to fail. The screens work on
 * process-wide services, so the first fixture points those services at its peers and clears them
 * before each test, and the second fixture adds a signed-in account on top. A test opens or starts
 * a screen, lets the event loop run until a state or signal appears, then compares screen texts,
 * recorded navigation, logged requests and stored accounts. SetUp does not itself clear LocalStore
 * or the cached guide, so tests that depend on them set, delete or remove what they need.
 */
#include "core/router/shell_screen.h"
#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/content_cache.h"
#include "core/services/demo_status.h"
#include "core/services/dns_service.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "faults.h"
#include "features/auth/screens/auto_updates.h"
#include "features/auth/screens/loading_screen.h"
#include "features/auth/screens/login_screen.h"
#include "shared/services/notices.h"
#include "support/await.h"
#include "support/navigator_log.h"
#include "support/peers_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// The screens run on the process-wide services, against the stand-in peers.
class SignInScreensTest : public ::testing::Test
{
protected:
    // Declared before base, because members are initialised in declaration order and base asks the
    // running peers for their address.
    test::RunningPeers peers;
    QString base = QString::fromStdString(peers->baseUrl());
    // Lives in the fixture, so it outlasts the screens, which are locals of the test bodies and
    // hold its navigator.
    test::NavigatorLog navigation;

    void SetUp() override
    {
        // Set for each test, since a test may change it: one below empties the address to stand
        // for having no backend.
        ApiClient::instance()->setBaseUrl(QUrl(base + "/v1"));
        DnsService::instance()->clear();
        XtreamSession::instance()->clear();
        ContentCache::instance()->clear();
        // Awaited after the clearing above, so the test body starts with the bootstrap finished
        // and no earlier session in place.
        test::await(AuthService::instance()->bootstrap());
    }

    // Counts the logged requests whose path matches exactly. With no action given, each of them
    // counts; with one, only those carrying that same action parameter, so
    // count("/player_api.php", "get_live_categories") leaves out the account check.
    size_t count(const std::string& path, const std::string& action = {})
    {
        size_t n = 0;
        for (const auto& request : peers->requests()) {
            if (request.path != path)
                continue;
            const auto it = request.query.find("action");
            // The bool adds 0 or 1. The comparison with end() must come before the dereference,
            // because a request may carry no action at all.
            n += action.empty() || (it != request.query.end() && it->second == action);
        }
        return n;
    }

    // An account check is told from the other panel calls by its lack of an action parameter. The
    // latest one wins, and an empty result is how tests show that nothing was sent.
    std::optional<peers::RecordedRequest> lastAccountCheck()
    {
        std::optional<peers::RecordedRequest> last;
        for (const auto& request : peers->requests())
            if (request.path == "/player_api.php" && !request.query.count("action"))
                last = request;
        return last;
    }

    // Returns a screen that has finished loading its server list, whether the list came or failed.
    // The navigator and the short poll interval are set before open(). A timeout is recorded with
    // EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value, so the
    // caller still gets the screen.
    std::unique_ptr<LoginScreen> openLogin()
    {
        auto screen = std::make_unique<LoginScreen>();
        Services services = Services::instances();
        services.navigator = navigation.navigator();
        screen->setServices(services);
        screen->setPollInterval(100ms);
        screen->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->loadingServers(); }, 5000));
        return screen;
    }
};

// The result is an index into the list: the profile with the last used id comes first, then the
// first default, then entry 0, and -1 for an empty list.
TEST(LoginScreenRules, PreselectsTheFirstDefaultOrElseTheFirst)
{
    const auto profiles = [](std::initializer_list<bool> defaults) {
        QList<DnsProfile> list;
        // The id is the list's size before the append, so three profiles get the ids "0", "1" and
        // "2", each equal to its index.
        for (bool isDefault : defaults)
            list.append(DnsProfile{QString::number(list.size()), "S", "http://h", isDefault, {}});
        return list;
    };
    EXPECT_EQ(LoginScreen::preselect(profiles({false, false, false})), 0);
    // Entries 2 and 3 are both defaults; the lower index wins.
    EXPECT_EQ(LoginScreen::preselect(profiles({false, false, true, true})), 2);
    EXPECT_EQ(LoginScreen::preselect(profiles({})), -1);
    // The id "2" beats the default at index 1, while the unknown id "gone" on the next line falls
    // back to that default.
    EXPECT_EQ(LoginScreen::preselect(profiles({false, true, false}), "2"), 2) << "the last used";
    EXPECT_EQ(LoginScreen::preselect(profiles({false, true, false}), "gone"), 1);
}

// The server signed in with last is chosen; an expired account that the
// panel lets in is told so, with its date.
TEST_F(SignInScreensTest, TheLastServerIsPreselectedAndAnExpiredAccountIsTold)
{
    // Stored before the screen opens, because the choice of server is made while the server list
    // loads.
    LocalStore::instance()->addAccount("velmora-noguide", "expired", "expired");
    auto screen = openLogin();
    const int chosen = screen->selectedIndex();
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(screen->servers()[chosen].toMap()["id"].toString(), "velmora-noguide");

    // A spy records only from its construction on, so both are attached before the sign-in starts.
    QSignalSpy told(Notices::instance(), &Notices::posted);
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    screen->signIn("expired", "expired");
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() == 1; }, 5000));
    // The expired account still moves on to the loading page; the expiry is a notice, not an error
    // that stops the sign-in.
    EXPECT_EQ(navigation.moves, QStringList{"go /loading"});
    ASSERT_EQ(told.count(), 1);
    // The first index picks the emission, the second its argument: the notice's text is the second
    // argument of posted.
    const QString text = told[0][1].toString();
    EXPECT_TRUE(text.startsWith("This account expired on ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(". Contact your provider to renew it.")) << text.toStdString();

    XtreamSession account;
    account.status = "Active";
    // A fixed time keeps the following checks independent of the clock. It lies after 5 March
    // 2026, the past expiry used below.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    EXPECT_EQ(LoginScreen::expiredText(account, now), "");
    account.expiresAt = now.addDays(3);
    EXPECT_EQ(LoginScreen::expiredText(account, now), "");
    // The status is still "Active" here, so a date in the past is enough to count as expired.
    account.expiresAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(LoginScreen::expiredText(account, now),
              "This account expired on 5 March 2026. Contact your provider to renew it.");
    // With no date left, the status decides: "Expired" gives the sentence without a date, whereas
    // "Active" without a date gave an empty text above.
    account.expiresAt.reset();
    account.status = "Expired";
    EXPECT_EQ(LoginScreen::expiredText(account, now),
              "This account has expired. Contact your provider to renew it.");
}

// Saved logins are offered by user name and server; one press signs in, and
// a failure leaves the form filled with the reason. The first one signs in by
// itself once a run, when start-up allows it and the setting is on.
TEST_F(SignInScreensTest, SavedLoginsSignInWithOnePressAndTheLastOneByItself)
{
    LocalStore* store = LocalStore::instance();
    store->prefs()->setAutoSignIn(true);
    // The wrong password is stored on purpose, so that signing in with this row fails and the
    // refilled form can be checked.
    store->addAccount("velmora-backup", "demo", "not-the-password");
    store->addAccount("velmora-noguide", "demo", "demo"); // the newest: first
    const auto usernameAt = [](SavedLoginsModel* model, int row) {
        return model->data(model->index(row), SavedLoginsModel::UsernameRole).toString();
    };
    const auto serverAt = [](SavedLoginsModel* model, int row) {
        return model->data(model->index(row), SavedLoginsModel::ServerRole).toString();
    };
    {
        auto screen = openLogin();
        QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
        SavedLoginsModel* saved = screen->savedLogins();
        ASSERT_EQ(saved->rowCount(), 2);
        EXPECT_EQ(usernameAt(saved, 0), "demo");
        EXPECT_EQ(serverAt(saved, 0), "Velmora (no guide)");
        EXPECT_EQ(serverAt(saved, 1), "Velmora Backup");
        // The setting is already on, so only the missing permission holds the sign-in back. The
        // wait gives an unwanted one time to show itself.
        QTest::qWait(300);
        EXPECT_EQ(signedIn.count(), 0) << "start-up allowed no automatic sign-in";

        QSignalSpy filled(screen.get(), &LoginScreen::fill);
        // Row 1 is the older login, the one with the wrong password. The screen turns busy within
        // this call, before any answer arrives.
        screen->signInSaved(1);
        EXPECT_TRUE(screen->busy());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->busy(); }, 5000));
        EXPECT_EQ(screen->errorText(), "Invalid username or password");
        EXPECT_EQ(signedIn.count(), 0);
        // The fill signal carries the user name first and the password second, and the server list
        // moves to the saved login's server as well.
        ASSERT_EQ(filled.count(), 1);
        EXPECT_EQ(filled[0][0].toString(), "demo");
        EXPECT_EQ(filled[0][1].toString(), "not-the-password");
        EXPECT_EQ(screen->servers()[screen->selectedIndex()].toMap()["id"], "velmora-backup");
    }

    // This permission serves the next screen only. That screen signs in with row 0, whose password
    // is right, without any call to signIn.
    AuthService::instance()->allowAutomaticSignIn();
    {
        auto screen = openLogin();
        QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
        ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() == 1; }, 5000));
        EXPECT_EQ(XtreamSession::instance()->username, "demo");
        EXPECT_EQ(XtreamSession::instance()->password, "demo");
    }
    // Signing out does not renew the permission, so the screen in the next block must stay idle
    // although the setting is still on.
    test::await(AuthService::instance()->logout());
    {
        auto screen = openLogin(); // after signing out: the page waits
        QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
        QTest::qWait(500);
        EXPECT_EQ(signedIn.count(), 0);
        EXPECT_FALSE(screen->busy());
    }

    // A first demo start: the automatic sign-in waits for the demo's media.
    AuthService::instance()->allowAutomaticSignIn();
    // Progress is reported before the screen opens, so the permission and the setting are both
    // there and only the unfinished demo holds the sign-in back.
    DemoStatus::instance()->tellProgress(2, 5);
    {
        auto screen = openLogin();
        QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
        QTest::qWait(500);
        EXPECT_EQ(signedIn.count(), 0) << "the demo's media are still being made";
        EXPECT_FALSE(screen->busy());
        // The permission was held and not spent while waiting: the same screen signs in once the
        // demo reports that it is done.
        DemoStatus::instance()->tellDone();
        ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() == 1; }, 5000));
    }
    test::await(AuthService::instance()->logout());

    // The demo is done and the permission is given again, so the setting alone accounts for the
    // missing sign-in below.
    store->prefs()->setAutoSignIn(false);
    AuthService::instance()->allowAutomaticSignIn();
    {
        auto screen = openLogin();
        QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
        QTest::qWait(500);
        EXPECT_EQ(signedIn.count(), 0) << "the setting is off";
        EXPECT_EQ(screen->savedLogins()->rowCount(), 2) << "and the logins are offered";
    }
}

TEST_F(SignInScreensTest, TheFormValidatesOnlyOnSignInAndSendsTheTrimmedName)
{
    auto screen = openLogin();
    ASSERT_EQ(screen->servers().size(), 6)
        << "four servers, then \"Other server…\" and \"Playlist (M3U)…\"";
    EXPECT_EQ(screen->selectedIndex(), 0) << "Velmora Main is the default";
    EXPECT_EQ(screen->usernameError(), "") << "nothing is validated before Sign In";

    // Empties the log, so that lastAccountCheck() can only find requests sent by the sign-ins that
    // follow.
    peers->clearRequests();
    screen->signIn("", "secret");
    EXPECT_EQ(screen->usernameError(), "Required");
    EXPECT_EQ(screen->passwordError(), "");
    EXPECT_FALSE(screen->busy());
    // Gives a request sent by mistake time to reach the peers before their log is read.
    QTest::qWait(100);
    EXPECT_FALSE(lastAccountCheck()) << "no request on a failed validation";

    // Blanks pass validation; the name is sent trimmed, the password untouched.
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    // A failed attempt clears busy, so the test can wait for that. A successful one leaves it set,
    // which is why the sign-in further down waits for signedIn instead.
    screen->signIn("  demo ", " demo");
    EXPECT_TRUE(screen->busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->busy(); }, 5000));
    EXPECT_EQ(screen->errorText(), "Invalid username or password");
    const auto check = lastAccountCheck();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->query.find("username")->second, "demo");
    // The peers keep no passwords in their log; that " demo" was refused shows
    // it went out as typed, not trimmed.
    EXPECT_EQ(signedIn.count(), 0);

    screen->selectServer(2); // "Velmora (no guide)"
    screen->signIn("demo", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() == 1; }, 5000));
    EXPECT_TRUE(screen->busy()) << "the screen is left busy";
    EXPECT_EQ(screen->errorText(), "");
    EXPECT_TRUE(AuthService::instance()->isLoggedIn());
    EXPECT_FALSE(screen->polling()) << "signing in stops the phone poll";
}

TEST_F(SignInScreensTest, ServerListFailuresAndUnreachableServers)
{
    // The failed list still ends the loading state openLogin() waits for, and it leaves just the
    // two fixed entries, with the typed address chosen.
    peers->faults().set("/v1/dns", "status:500");
    auto screen = openLogin();
    ASSERT_EQ(screen->servers().size(), 2) << "only \"Other server…\" and \"Playlist (M3U)…\"";
    EXPECT_TRUE(screen->otherSelected());
    peers->clearRequests();
    // No address is passed, so the form stops at the address field and nothing reaches the panel.
    screen->signIn("demo", "demo");
    EXPECT_EQ(screen->addressError(), "Enter the server address");
    EXPECT_FALSE(lastAccountCheck());

    peers->faults().clear();
    // The replaced answer lists one server on a local port where no panel is expected to answer,
    // so the list loads well but the sign-in cannot connect.
    peers->faults().setAnswer("/v1/dns", 200,
                              R"([{"id":"dead","title":"Dead","hostUrl":"http://127.0.0.1:9"}])");
    // Cleared so that the second screen builds its list from the new answer and not from anything
    // held before.
    DnsService::instance()->clear();
    auto second = openLogin();
    ASSERT_EQ(second->selectedIndex(), 0);
    second->signIn("demo", "demo");
    // Waits longer than the other sign-ins, since this one ends only when the connection attempt
    // has failed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !second->busy(); }, 10000));
    EXPECT_EQ(second->errorText(),
              "Cannot reach the server. Check the server URL and your connection.");
}

TEST_F(SignInScreensTest, APhoneCompletesTheSignInThroughThePage)
{
    auto screen = openLogin();
    // The code is requested separately from the server list, so it may still be missing when
    // openLogin() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->qrPayload().isEmpty(); }, 5000));
    const QString payload = screen->qrPayload();
    ASSERT_EQ(screen->servers().size(), 6);
    ASSERT_TRUE(payload.startsWith(base + "/activate/")) << payload.toStdString();
    EXPECT_TRUE(screen->polling());

    // What a phone's browser does with the page behind the QR code.
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    httplib::Client phone("127.0.0.1", peers->port());
    // Cutting the base address off the payload leaves the path, "/activate/" and what follows.
    // Post blocks this thread, so the screen can notice the result only afterwards, when the wait
    // below runs the event loop and the next poll is answered.
    const auto answer = phone.Post(
        payload.mid(base.size()).toStdString(),
        httplib::Params{{"server", "velmora-noguide"}, {"username", "demo"}, {"password", "demo"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return signedIn.count() == 1; }, 5000))
        << screen->errorText().toStdString() << answer->body;
    EXPECT_TRUE(AuthService::instance()->isLoggedIn());
    EXPECT_EQ(XtreamSession::instance()->username, "demo");
}

// Outside the demo there is no backend: the address is the way in. It is
// checked before any request; a server that is no panel is told apart from a
// wrong password; the one that signs in is kept, with its account.
TEST_F(SignInScreensTest, AnAddressTypedInIsCheckedSignsInAndIsKept)
{
    // An empty address means no backend: no server list and no phone code, so only the two fixed
    // entries remain.
    ApiClient::instance()->setBaseUrl(QUrl());
    const QString hostPort = base.mid(QStringLiteral("http://").size());
    auto screen = openLogin();
    ASSERT_EQ(screen->servers().size(), 2);
    EXPECT_TRUE(screen->otherSelected());
    EXPECT_FALSE(screen->localSelected());
    EXPECT_FALSE(screen->phoneSignIn()) << "nothing to ask for a code";
    EXPECT_TRUE(screen->qrPayload().isEmpty());

    peers->clearRequests();
    screen->signIn("demo", "demo", "http://my provider:8080", "");
    EXPECT_EQ(screen->addressError(), "An address has no spaces");
    // The address is valid this time, so its earlier error is cleared and the check moves on to
    // the guide address, which fails for its ftp scheme.
    screen->signIn("demo", "demo", base, "ftp://guide.example/epg.xml");
    EXPECT_EQ(screen->addressError(), "");
    EXPECT_EQ(screen->guideError(), "Use an address that starts with http:// or https://");
    EXPECT_FALSE(screen->busy());
    QTest::qWait(100);
    EXPECT_FALSE(lastAccountCheck()) << "no request for an address that is not one";

    // Fits failing attempts only: it waits for busy to end, and a successful sign-in leaves the
    // screen busy.
    const auto attempt = [&](const QString& user, const QString& address) {
        screen->signIn(user, "demo", address, "");
        EXPECT_TRUE(screen->busy());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->busy(); }, 5000));
        return screen->errorText();
    };
    const QString notAPanel = XtreamService::kNotAPanel;
    EXPECT_EQ(attempt("demo", base + "/somewhere"), notAPanel) << "a 404";
    // The answer has status 200 but a body of HTML, so the status alone does not make a server
    // count as a panel.
    peers->faults().setAnswer("/player_api.php", 200, "<!doctype html><p>It works!</p>");
    EXPECT_EQ(attempt("demo", base), notAPanel) << "a web page";
    peers->faults().clear();
    // The pasted script name and query are cut off before the request is built: the path holds the
    // script once, and the name sent comes from the form, not from the x in the address.
    EXPECT_EQ(attempt("nobody", hostPort + "/player_api.php?username=x"),
              "Invalid username or password");
    EXPECT_EQ(lastAccountCheck()->path, "/player_api.php") << "the pasted script is not doubled";
    EXPECT_TRUE(LocalStore::instance()->localServers().isEmpty()) << "nothing kept on failure";

    // With the cached guide gone, the sign-in has to download one, which the request count for
    // /xmltv.php relies on.
    QFile::remove(EpgGuide::instance()->cachePath()); // another test's guide
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    screen->signIn(" demo ", "demo", hostPort, "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() == 1; }, 5000))
        << screen->errorText().toStdString();
    EXPECT_EQ(XtreamSession::instance()->baseUrl, base);
    // No guide address typed: the panel's own guide, for this account.
    EXPECT_EQ(XtreamSession::instance()->epgUrl, base + "/xmltv.php?username=demo&password=demo");
    EXPECT_TRUE(QTest::qWaitFor([&] { return count("/xmltv.php") == 1; }, 5000));
    // A copy of the list, so the id in it can still be compared after the server has been removed
    // near the end of the test.
    const QList<store::LocalServer> kept = LocalStore::instance()->localServers();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].hostUrl, base);
    EXPECT_EQ(kept[0].title, "127.0.0.1");
    // Only a typed guide address is stored. The session's own guide address was worked out from
    // the account and is not written here.
    EXPECT_EQ(kept[0].epgUrl, std::nullopt);
    ASSERT_FALSE(LocalStore::instance()->savedAccounts().empty());
    // The account points to the kept server by its id, and the newest account comes first.
    EXPECT_EQ(LocalStore::instance()->savedAccounts()[0]["dnsProfileId"], kept[0].id.toStdString());
    screen.reset();

    // The next start lists it before "Other server…", chosen, and signs in
    // through it; the same address typed again keeps one entry.
    test::await(AuthService::instance()->logout());
    auto second = openLogin();
    // The kept server and the two fixed entries make three. Index 0 is the kept one, so signIn
    // needs no address.
    ASSERT_EQ(second->servers().size(), 3);
    EXPECT_EQ(second->selectedIndex(), 0);
    EXPECT_TRUE(second->localSelected());
    QSignalSpy again(second.get(), &LoginScreen::signedIn);
    second->signIn("demo", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.count() == 1; }, 5000));
    test::await(AuthService::instance()->logout());
    // Calls the service directly with the same address, which finds the kept entry and leaves the
    // count at one.
    test::await(AuthService::instance()->loginAt(base, std::nullopt, "demo", "demo"));
    EXPECT_EQ(LocalStore::instance()->localServers().size(), 1);
    second.reset();

    // Removed, it takes its accounts along.
    test::await(AuthService::instance()->logout());
    auto third = openLogin();
    // Acts on the selected entry, which is the kept server because it is again listed first and
    // chosen.
    third->removeSelectedServer();
    EXPECT_EQ(third->servers().size(), 2);
    EXPECT_TRUE(third->otherSelected());
    EXPECT_TRUE(LocalStore::instance()->localServers().isEmpty());
    for (const Json& account : LocalStore::instance()->savedAccounts())
        EXPECT_NE(account["dnsProfileId"], kept[0].id.toStdString());
}

// The phone page offers the same choice: an address typed there is checked
// on the television as if typed on it.
TEST_F(SignInScreensTest, APhoneCanSendAnAddressInsteadOfAServer)
{
    auto screen = openLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->qrPayload().isEmpty(); }, 5000));
    // The activation page's path alone, since the client below already has host and port.
    const std::string path = screen->qrPayload().mid(base.size()).toStdString();
    httplib::Client phone("127.0.0.1", peers->port());
    const auto form = phone.Get(path);
    ASSERT_TRUE(form);
    EXPECT_NE(form->body.find("Other server…"), std::string::npos);

    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    // The server value "other" makes the address field count. The pasted script name is cut back
    // to the base, while the guide address is used as typed in place of the panel's own
    // /xmltv.php.
    const auto answer =
        phone.Post(path, httplib::Params{{"server", "other"},
                                         {"address", base.toStdString() + "/player_api.php"},
                                         {"guide", base.toStdString() + "/guide/epg.xml"},
                                         {"username", "demo"},
                                         {"password", "demo"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() == 1; }, 5000))
        << screen->errorText().toStdString();
    EXPECT_EQ(XtreamSession::instance()->baseUrl, base);
    EXPECT_EQ(XtreamSession::instance()->epgUrl, base + "/guide/epg.xml");
    // The lookup by the bare base address succeeds, so the cleaned form was stored. The entry is
    // then removed, so that it does not add to the server list of a later test.
    const auto kept = LocalStore::instance()->localServerAt(base);
    ASSERT_TRUE(kept);
    LocalStore::instance()->removeLocalServer(kept->id);
}

TEST_F(SignInScreensTest, AnExpiredCodeIsRenewedWithOnePollRunning)
{
    auto screen = openLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sessionCode().isEmpty(); }, 5000));
    const QString first = screen->sessionCode();
    // The screen is not told directly. It learns of the expiry from the answer to its next poll
    // and then asks for a new code.
    peers->expireCodes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->sessionCode() != first; }, 5000));
    EXPECT_TRUE(screen->polling());
    peers->clearRequests();
    QTest::qWait(1000);
    // The path contains the new code, so late polls for the old one do not count. One timer of 100
    // ms gives about 10 polls in 1000 ms and two would give about 20; the lower bound of 5 allows
    // for a slow machine.
    const size_t polls = count("/v1/auth/activation/poll/" + screen->sessionCode().toStdString());
    EXPECT_GE(polls, 5u);
    EXPECT_LE(polls, 11u) << "one timer of 100 ms, not two";
}

// The code expires and no new one can be had for a while: the old code goes,
// the panel says why, and a new code is asked for again until one comes.
TEST_F(SignInScreensTest, ANewCodeIsAskedForAgainUntilOneComes)
{
    // Built by hand, because openLogin() opens the screen itself and leaves no moment to shorten
    // the retry delay first.
    auto screen = std::make_unique<LoginScreen>();
    screen->setPollInterval(100ms);
    screen->setQrRetryDelay(100ms);
    screen->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sessionCode().isEmpty(); }, 5000));
    const QString first = screen->sessionCode();
    // Set before the codes expire, so that the very first request for a new code already fails.
    peers->faults().set("/v1/auth/activation/init", "status:503");
    peers->clearRequests();
    peers->expireCodes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->qrPayload().isEmpty(); }, 5000))
        << "the expired code is not shown";
    // Without a valid code there is nothing to poll for, so polling stops until a new one arrives.
    EXPECT_FALSE(screen->polling());
    EXPECT_TRUE(screen->qrStatus().contains("unavailable")) << screen->qrStatus().toStdString();
    // The log was cleared after the first code came, so these three are requests for its
    // replacement, made while the fault is on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return count("/v1/auth/activation/init") >= 3; }, 5000))
        << "asked again, with growing pauses";
    // Nothing else is done to the screen: its own next retry must bring the new code and restart
    // the polling.
    peers->faults().clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->qrPayload().isEmpty(); }, 5000));
    EXPECT_NE(screen->sessionCode(), first);
    EXPECT_TRUE(screen->polling());
    EXPECT_EQ(screen->qrStatus(), "Waiting for mobile sign-in…");
}

TEST_F(SignInScreensTest, ACompletedAnswerWithoutServerStartsOver)
{
    auto screen = openLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sessionCode().isEmpty(); }, 5000));
    const QString first = screen->sessionCode();
    // The fault is tied to the path of this one code, so polls for the code that replaces it get
    // their usual answers.
    peers->faults().setAnswer("/v1/auth/activation/poll/" + first.toStdString(), 200,
                              R"({"status":"completed","username":"demo","password":"demo"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->errorText().isEmpty(); }, 5000));
    EXPECT_EQ(screen->errorText(), "Phone sign-in failed: Please select a server");
    // Waited for separately, as the error text can appear before the new code has been fetched.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->sessionCode() != first; }, 5000))
        << "a new code and a new QR code";
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());
}

// Starts each test signed in to "velmora-noguide", with a cleared request log and an index folder
// of its own, so that a loading screen can be started at once.
class LoadingScreenTest : public SignInScreensTest
{
protected:
    // Deleted together with the fixture, so index files written by one test are not found by the
    // next.
    QTemporaryDir indexFolder;

    void SetUp() override
    {
        // Must run first: it sets the backend address and clears the session that the login below
        // then fills.
        SignInScreensTest::SetUp();
        test::await(DnsService::instance()->getActiveProfiles());
        test::await(AuthService::instance()->login(QString("velmora-noguide"), "demo", "demo"));
        XtreamService::instance()->setIndexFolder(indexFolder.path());
        // Switched off so that the playlist update stays out of the way; a test that wants it
        // turns it on again.
        LocalStore::instance()->prefs()->set("playlistAuto", "off");
        // Comes last, so the requests of the login above are not counted in the tests.
        peers->clearRequests();
    }

    // Returns the screen without starting it, so a test can attach its spy to finished before
    // calling start().
    std::unique_ptr<LoadingScreen> loading()
    {
        auto screen = std::make_unique<LoadingScreen>();
        Services services = Services::instances();
        services.navigator = navigation.navigator();
        screen->setServices(services);
        screen->setReadyPause(50ms);
        return screen;
    }
};

TEST_F(LoadingScreenTest, EveryPassFetchesTheCategoriesThenGoesLive)
{
    // This server has no guide: the guide is never renewed, whatever the mode.
    LocalStore::instance()->prefs()->set("epgAuto", "startup");
    LocalStore::instance()->prefs()->set("epgLastUpdate", 0);
    // The log is not cleared between passes, so pass is also the expected total: 1 after the first
    // and 2 after the second. The categories kept by the first pass therefore do not spare the
    // second its request.
    for (size_t pass = 1; pass <= 2; ++pass) {
        auto screen = loading();
        QSignalSpy finished(screen.get(), &LoadingScreen::finished);
        screen->start();
        // Read straight after start(), before the event loop runs, so these are the texts shown
        // while the request is under way.
        EXPECT_EQ(screen->statusText(), "Loading channel list…");
        EXPECT_EQ(screen->percentText(), "50%");
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
        EXPECT_EQ(navigation.moves.last(), "go /live");
        EXPECT_EQ(screen->statusText(), "Ready");
        EXPECT_EQ(screen->percentText(), "100%");
        EXPECT_EQ(count("/player_api.php", "get_live_categories"), pass);
        const auto& kept = ContentCache::instance()->categories(ContentKind::Channel);
        ASSERT_TRUE(kept.has_value());
        EXPECT_FALSE(kept->isEmpty());
    }
    // The fallback of -1 tells a missing entry from the 0 written above, so this shows that the
    // stamp was left untouched.
    EXPECT_EQ(LocalStore::instance()->prefs()->value("epgLastUpdate", -1), 0);
}

// Every sign-in starts a guide load just before the automatic updates run:
// the guide's update waits for that load, downloads anew, and only then
// stamps its time.
TEST_F(LoadingScreenTest, TheAutomaticGuideUpdateWaitsForTheSignInsLoadThenStamps)
{
    QFile::remove(EpgGuide::instance()->cachePath()); // another test's guide
    // The delay keeps the sign-in's guide load running long enough to be still under way when the
    // update is applied.
    peers->faults().set("/guide/epg.xml.gz", "delay:500");
    test::await(AuthService::instance()->login(QString("velmora-main"), "demo", "demo"));
    ASSERT_TRUE(EpgGuide::instance()->loading());
    LocalStore::instance()->prefs()->set("epgAuto", "startup");
    LocalStore::instance()->prefs()->set("epgLastUpdate", 0);
    // Counts from the end of SetUp, so the load started by the sign-in to "velmora-main" is
    // included.
    const auto downloads = [&] {
        size_t n = 0;
        for (const auto& request : peers->requests())
            n += request.path == "/guide/epg.xml.gz";
        return n;
    };
    // Returns while the first load is still running, which is why the stamp still reads 0 on the
    // next line.
    applyAutoUpdates(Services::instances(), QDateTime::currentMSecsSinceEpoch());
    EXPECT_EQ(LocalStore::instance()->prefs()->value("epgLastUpdate", -1), 0) << "nothing read yet";
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return LocalStore::instance()->prefs()->value("epgLastUpdate", 0).get<qint64>() > 0; },
        20000));
    EXPECT_EQ(downloads(), 2u) << "the sign-in's load, then the update's own";
    EXPECT_FALSE(EpgGuide::instance()->loading());
    peers->faults().clear();
}

TEST_F(LoadingScreenTest, AFailureShowsWhyAndRetryRunsTheWholePass)
{
    LocalStore::instance()->prefs()->set("playlistAuto", "startup");
    // Asked for after SetUp has set the index folder, so the path lies inside the temporary one.
    const QString vodIndex = XtreamService::instance()->indexPath(index::Kind::Movies);
    // Only the file's existence matters here, so blanks will do as content. A failed ASSERT_TRUE
    // leaves just this lambda, not the whole test.
    const auto writeIndex = [&] {
        QFile file(vodIndex);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200, ' '));
    };
    writeIndex();
    // The key includes the query, so only the category request fails and other panel calls still
    // get their answers.
    peers->faults().set("/player_api.php?action=get_live_categories", "status:503");

    auto screen = loading();
    QSignalSpy finished(screen.get(), &LoadingScreen::finished);
    screen->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->failed(); }, 5000));
    // The text has two lines: a fixed sentence, then the reason for this failure, whose wording is
    // left open here.
    const QStringList lines = screen->errorText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Could not load content from your server.");
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_FALSE(QFile::exists(vodIndex)) << "\"startup\" forgets the index on every pass";
    // The playlist update is stamped although the pass itself failed.
    EXPECT_GT(LocalStore::instance()->prefs()->value("playlistLastUpdate", 0).get<qint64>(), 0);

    // Written again because the first pass deleted it; without this the check after Retry would
    // pass even if Retry removed nothing.
    writeIndex();
    peers->faults().clear();
    screen->retry();
    EXPECT_FALSE(screen->failed());
    EXPECT_EQ(screen->progress(), 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_FALSE(QFile::exists(vodIndex)) << "and again on Retry";
    // One request from the failed pass and one from the retry.
    EXPECT_EQ(count("/player_api.php", "get_live_categories"), 2u);
}

TEST_F(LoadingScreenTest, AClosedScreenFinishesSilently)
{
    // The delay ensures that close() comes while the request is still open, and the later wait of
    // 600 ms outlasts the answer.
    peers->faults().set("/player_api.php?action=get_live_categories", "delay:300");
    auto screen = loading();
    QSignalSpy finished(screen.get(), &LoadingScreen::finished);
    screen->start();
    screen->close();
    QTest::qWait(600);
    EXPECT_EQ(finished.count(), 0);
    screen.reset();
    peers->faults().set("/player_api.php?action=get_live_categories", "delay:200");
    // The first fetch may have filled the cache. Without clearing it, the final wait could succeed
    // at once and show nothing about the second fetch.
    ContentCache::instance()->clear();
    loading()->start(); // destroyed at once, the fetch still under way
    // The fetch ends without the screen (sanitizers catch any touch of it)
    // and still keeps the list for the next screen.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return ContentCache::instance()->categories(ContentKind::Channel).has_value(); },
        3000));
}

TEST(AutoUpdates, DueTable)
{
    const qint64 now = 1'800'000'000'000;
    // A day in milliseconds, 24 * 60 * 60 * 1000, the same unit as now and the stored stamps.
    const qint64 day = 86'400'000;
    using Mode = Preferences::AutoUpdate;
    struct Case
    {
        Mode mode;
        qint64 last;
        bool due;
    };
    // The limit is strict: a daily update exactly one day old is not due, one millisecond more
    // makes it due, and weekly works the same with seven days. A stamp of 0 counts as very old,
    // Startup is due even when the last update was just now, and Off is not due even at 0.
    const Case cases[] = {
        {Mode::Startup, now, true},           {Mode::Daily, now - day, false},
        {Mode::Daily, now - day - 1, true},   {Mode::Daily, 0, true},
        {Mode::Weekly, now - 7 * day, false}, {Mode::Weekly, now - 7 * day - 1, true},
        {Mode::Weekly, now - day * 2, false}, {Mode::Off, 0, false},
    };
    // On a mismatch the message gives the mode and the age in milliseconds, which together
    // identify the row.
    for (const Case& c : cases)
        EXPECT_EQ(due(c.mode, c.last, now), c.due) << int(c.mode) << " " << now - c.last;
}

TEST(Shell, CurrentIndexAndLayout)
{
    // A location matches by whole path segment, so /movies/123 belongs to 3 but /moviesx to
    // nothing, which is -1. The query is ignored except for /browse, where the type decides:
    // series gives 4 and vod gives 3.
    const std::pair<const char*, int> locations[] = {
        {"/search", 0},
        {"/live", 1},
        {"/epg", 2},
        {"/movies", 3},
        {"/movies/123", 3},
        {"/series", 4},
        {"/series/9?x=1", 4},
        {"/library", 5},
        {"/settings", 6},
        {"/browse?type=series&catId=2", 4},
        {"/browse?type=vod", 3},
        {"/moviesx", -1},
        {"/", -1},
    };
    for (const auto& [location, index] : locations)
        EXPECT_EQ(ShellScreen::currentIndexFor(location), index) << location;
    // The sidebar needs a width above 1000, so 1000 itself is still without it.
    EXPECT_FALSE(ShellScreen::useSidebar(1000));
    EXPECT_TRUE(ShellScreen::useSidebar(1001));
    // Seven entries, in step with the indexes 0 to 6 in the table above.
    EXPECT_EQ(ShellScreen::navTable().size(), 7);
}

} // namespace
