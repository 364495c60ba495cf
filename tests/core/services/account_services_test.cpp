#include "core/net/errors.h"
#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/device_service.h"
#include "core/services/dns_service.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/profile_service.h"
#include "core/services/secret_store.h"
#include "core/services/xtream_session.h"
#include "faults.h"
#include "support/await.h"
#include "support/own_service_name.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace velmora;

namespace {

class AccountServicesTest : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    ApiClient api;
    QString base = QString::fromStdString(peers->baseUrl());

    void SetUp() override { api.setBaseUrl(QUrl(base + "/v1")); }

    size_t count(const std::string& method, const std::string& path)
    {
        size_t n = 0;
        // Each comparison adds 0 or 1. The path is held apart from the query, so a call to
        // /v1/dns?active=true counts under /v1/dns.
        for (const auto& request : peers->requests())
            n += request.method == method && request.path == path;
        return n;
    }
    ApiClient::Request me()
    {
        ApiClient::Request request;
        request.path = "/auth/me";
        return request;
    }
    // A call that ends without an exception counts as 200, whatever the success code was. Only
    // RequestError is turned into a status; other exceptions pass through and fail the test.
    std::optional<int> statusOf(ApiClient::Request request)
    {
        try {
            test::await(api.send(std::move(request)));
            return 200;
        } catch (const RequestError& error) {
            return error.status();
        }
    }
};

TEST_F(AccountServicesTest, BaseUrlMustBeHttpsExceptOnLoopback)
{
    // A true result means the address is refused, so EXPECT_FALSE stands for accepted. Plain http
    // passes only for the loopback hosts, and ftp fails even there.
    EXPECT_FALSE(ApiClient::refusedBaseUrl(QUrl("https://api.example.test/v1")));
    EXPECT_FALSE(ApiClient::refusedBaseUrl(QUrl("http://127.0.0.1:8080/v1")));
    EXPECT_FALSE(ApiClient::refusedBaseUrl(QUrl("http://localhost/v1")));
    EXPECT_FALSE(ApiClient::refusedBaseUrl(QUrl("http://[::1]:9/v1")));
    EXPECT_TRUE(ApiClient::refusedBaseUrl(QUrl("http://api.example.test/v1")));
    EXPECT_TRUE(ApiClient::refusedBaseUrl(QUrl("ftp://127.0.0.1/v1")));
}

TEST_F(AccountServicesTest, BearerTokenOnlyWhenHeld)
{
    test::await(DnsService(&api).getActiveProfiles());
    EXPECT_EQ(peers->requests().back().headers.count("authorization"), 0u);
    const auto tokens = peers->issueTokens("tester");
    // The refresh token "r" is just a filler: the access token is good, so no refresh is needed.
    api.setTokens(QString::fromStdString(tokens.accessToken), "r");
    EXPECT_EQ(statusOf(me()), 200);
    EXPECT_EQ(peers->requests().back().headers.at("authorization"), "Bearer " + tokens.accessToken);
    api.clearTokens();
    EXPECT_EQ(statusOf(me()), 401);
    EXPECT_EQ(peers->requests().back().headers.count("authorization"), 0u);
}

TEST_F(AccountServicesTest, RefreshTable)
{
    // No refresh token: the 401 reaches the caller, nothing else is sent.
    EXPECT_EQ(statusOf(me()), 401);
    EXPECT_EQ(count("POST", "/v1/auth/refresh"), 0u);

    // A stale access token with a good refresh token: one refresh, one repetition.
    const auto tokens = peers->issueTokens("tester");
    api.setTokens("stale", QString::fromStdString(tokens.refreshToken));
    // Forgets the request of the first part, whose GET would otherwise make the count below three.
    peers->clearRequests();
    EXPECT_EQ(statusOf(me()), 200);
    EXPECT_EQ(count("POST", "/v1/auth/refresh"), 1u);
    EXPECT_EQ(count("GET", "/v1/auth/me"), 2u);
    for (const auto& request : peers->requests()) {
        if (request.path == "/v1/auth/refresh") {
            EXPECT_EQ(nlohmann::json::parse(request.body)["refreshToken"], tokens.refreshToken);
        }
    }
    // The new token has to be kept, or each later request would need a refresh again.
    EXPECT_NE(api.accessToken(), "stale");

    // A refresh answer without "refreshToken": tokens emptied, the first 401 stands.
    api.setTokens("stale", "whatever");
    peers->faults().setAnswer("/v1/auth/refresh", 200, R"({"accessToken":"x"})");
    EXPECT_EQ(statusOf(me()), 401);
    EXPECT_EQ(api.accessToken(), std::nullopt);

    // 403, 500 and time-outs are never refreshed.
    peers->faults().clear();
    for (const char* kind : {"status:403", "status:500", "hang"}) {
        // Tokens and log are set afresh in each round, so a refresh wrongly made for one kind can
        // neither alter the next round nor be counted in it.
        api.setTokens("stale", "whatever");
        api.setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(300));
        peers->faults().set("/v1/auth/me", kind);
        peers->clearRequests();
        statusOf(me());
        EXPECT_EQ(count("POST", "/v1/auth/refresh"), 0u) << kind;
        peers->faults().clear();
    }
}

TEST_F(AccountServicesTest, ARefreshThatNeverAnswersTimesOut)
{
    const auto tokens = peers->issueTokens("tester");
    api.setTokens("stale", QString::fromStdString(tokens.refreshToken));
    // Only the second limit, 300 ms, can end the hanging refresh within the 4 s checked below, as
    // the first is 5 s.
    api.setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(300));
    peers->faults().set("/v1/auth/refresh", "hang");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(statusOf(me()), 401) << "the first 401 stands";
    EXPECT_LT(clock.elapsed(), 4000);
    // A refresh that times out drops the tokens, just as an incomplete refresh answer does in
    // RefreshTable.
    EXPECT_EQ(api.accessToken(), std::nullopt);
    peers->faults().clear();
}

TEST_F(AccountServicesTest, ServerListShapes)
{
    DnsService dns(&api);
    EXPECT_FALSE(dns.byId("velmora-main")) << "nothing before a load";
    const auto profiles = test::await(dns.getActiveProfiles());
    ASSERT_EQ(profiles.size(), 4);
    EXPECT_EQ(profiles[0],
              (DnsProfile{"velmora-main", "Velmora Main", base, true, base + "/guide/epg.xml.gz"}));
    EXPECT_EQ(profiles[1].hostUrl, base + "/");
    EXPECT_FALSE(profiles[1].isDefault);
    EXPECT_EQ(profiles[2].epgUrl, std::nullopt);
    EXPECT_FALSE(profiles[2].playlist);
    EXPECT_TRUE(profiles[3].playlist) << "the demo's playlist, marked by its kind";
    EXPECT_EQ(peers->requests().back().query.find("active")->second, "true");
    test::await(dns.getActiveProfiles());
    EXPECT_EQ(count("GET", "/v1/dns"), 1u) << "loaded once per run";

    const struct
    {
        // host_url and hostUrl are two spellings of one field: with both given hostUrl wins
        // ("h2"), and a null hostUrl leaves host_url in force ("h3"). A known field of the wrong
        // type, a missing title, or an object in place of the list refuses the whole answer.
        const char* body;
        bool ok;
    } cases[] = {
        {R"([{"id":"a","title":"A","host_url":"h1","hostUrl":"h2","is_default":true}])", true},
        {R"([{"id":"a","title":"A","priority":"1"}])", false},
        {R"([{"id":"a"}])", false},
        {R"([{"id":"a","title":"A","hostUrl":null,"host_url":"h3","region":null}])", true},
        {R"({"id":"a"})", false},
        {R"([{"id":"a","title":"A","isDefault":"yes"}])", false},
        {R"([{"id":"a","title":"A","hostUrl":"h2","kind":"playlist"}])", true},
        {R"([{"id":"a","title":"A","kind":1}])", false},
    };
    for (const auto& c : cases) {
        // A new service per case, because a loaded one would answer from its kept list and not see
        // the new body.
        DnsService fresh(&api);
        peers->faults().setAnswer("/v1/dns", 200, c.body);
        if (!c.ok) {
            EXPECT_ANY_THROW(test::await(fresh.getActiveProfiles())) << c.body;
            // A refused answer must not count as a load, or later calls would be served from a
            // list that never came.
            EXPECT_FALSE(fresh.isLoaded());
            continue;
        }
        const auto list = test::await(fresh.getActiveProfiles());
        EXPECT_TRUE(list[0].hostUrl == "h2" || list[0].hostUrl == "h3") << c.body;
    }
    DnsService first(&api);
    peers->faults().setAnswer("/v1/dns", 200,
                              R"([{"id":"b","title":"B","host_url":"x","is_default":true}])");
    EXPECT_TRUE(test::await(first.getActiveProfiles())[0].isDefault);
}

// Sign-in goes through the process-wide services, as the screens use them.
class SignInTest : public AccountServicesTest
{
protected:
    void SetUp() override
    {
        AccountServicesTest::SetUp();
        // The shared instances outlive a test, so the new server address, an empty list and an
        // empty session have to be in place before bootstrap() runs.
        ApiClient::instance()->setBaseUrl(QUrl(base + "/v1"));
        DnsService::instance()->clear();
        XtreamSession::instance()->clear();
        test::await(AuthService::instance()->bootstrap());
    }
    // Empty text means the sign-in went through without an error. Only UserError is caught, so any
    // other exception from login() fails the test.
    QString loginFailure(std::optional<QString> profile, QString user, QString pass)
    {
        try {
            test::await(AuthService::instance()->login(profile, user, pass));
            return {};
        } catch (const UserError& error) {
            return error.message();
        }
    }
};

TEST_F(SignInTest, Outcomes)
{
    // Before the server list is loaded nothing is found, and nothing is sent.
    peers->clearRequests();
    EXPECT_EQ(loginFailure(QString("velmora-main"), "demo", "demo"), "Please select a server");
    EXPECT_EQ(loginFailure(std::nullopt, "demo", "demo"), "Please select a server");
    EXPECT_TRUE(peers->requests().empty());

    // One entry has no host and the other names a port where no answer is expected, so both fail
    // before a password could be judged.
    peers->faults().setAnswer("/v1/dns", 200,
                              R"([{"id":"empty","title":"E","hostUrl":""},
                                  {"id":"dead","title":"D","hostUrl":"http://127.0.0.1:9"}])");
    test::await(DnsService::instance()->getActiveProfiles());
    EXPECT_EQ(loginFailure(QString("empty"), "demo", "demo"), "Please select a server");
    EXPECT_EQ(loginFailure(QString("dead"), "demo", "demo"),
              "Cannot reach the server. Check the server URL and your connection.");
    EXPECT_EQ(XtreamSession::instance()->baseUrl, std::nullopt) << "session cleared";
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());

    peers->faults().clear();
    // A loaded list is kept, so it has to be cleared before the server's four entries can replace
    // the two set above.
    DnsService::instance()->clear();
    test::await(DnsService::instance()->getActiveProfiles());
    // Asking again answers from the kept list and keeps it.
    EXPECT_EQ(test::await(DnsService::instance()->getActiveProfiles()).size(), 4);
    EXPECT_EQ(test::await(DnsService::instance()->getActiveProfiles()).size(), 4);
    EXPECT_TRUE(DnsService::instance()->byId("velmora-main").has_value());
    EXPECT_EQ(loginFailure(QString("velmora-main"), "demo", "wrong"),
              "Invalid username or password");
    // The panel says why it refuses an account it knows.
    EXPECT_EQ(loginFailure(QString("velmora-main"), "banned", "banned"),
              "This account is banned. Contact your provider.");
    EXPECT_EQ(XtreamSession::instance()->username, std::nullopt)
        << "a refused account never becomes the session";
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());

    // A panel that answers with more than any panel sends is reached: so says
    // the message.
    peers->faults().set("/player_api.php", "gzipbomb:300");
    EXPECT_EQ(loginFailure(QString("velmora-main"), "demo", "demo"),
              "The provider sent more than 256 MB.");
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());
    peers->faults().clear();

    // Success without a guide address starts no guide load.
    peers->clearRequests();
    // The user name is given with spaces around it, and signing in has to work all the same.
    EXPECT_EQ(loginFailure(QString("velmora-noguide"), " demo ", "demo"), "");
    EXPECT_TRUE(AuthService::instance()->isLoggedIn());
    EXPECT_EQ(XtreamSession::instance()->epgUrl, std::nullopt);
    EXPECT_FALSE(EpgGuide::instance()->loading());
    // The account signed in last stands first in the saved list: index 0 holds this server now and
    // velmora-main after the next sign-in.
    const Json& accounts = LocalStore::instance()->savedAccounts();
    ASSERT_FALSE(accounts.empty());
    EXPECT_EQ(accounts[0]["dnsProfileId"], "velmora-noguide");

    // With one, the guide starts loading and sign-in does not wait for it.
    EXPECT_EQ(loginFailure(QString("velmora-main"), "demo", "demo"), "");
    EXPECT_EQ(XtreamSession::instance()->epgUrl, base + "/guide/epg.xml.gz");
    // Checked right after the awaited login: had the sign-in waited for the guide, loading() would
    // already be false.
    EXPECT_TRUE(EpgGuide::instance()->loading());
    EXPECT_EQ(LocalStore::instance()->savedAccounts()[0]["dnsProfileId"], "velmora-main");
    // Lets the load run out, so that it does not reach into a later test through the shared
    // EpgGuide.
    EXPECT_TRUE((QTest::qWaitFor([] { return !EpgGuide::instance()->loading(); }, 20000)));

    test::await(AuthService::instance()->logout());
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());
    EXPECT_EQ(XtreamSession::instance()->baseUrl, std::nullopt);
}

// The keyboard's and the phone's sign-in at once: the second waits, and the
// first one's account is the session's; a sign-out during a sign-in wins.
TEST_F(SignInTest, OneSignInAtATime)
{
    test::await(DnsService::instance()->getActiveProfiles());
    // The delay is tied to the name demo and so holds up only the first sign-in. Were the two to
    // run side by side, trial would overtake it.
    peers->faults().set("/player_api.php?username=demo", "delay:300");
    auto typed = AuthService::instance()->login(QString("velmora-noguide"), "demo", "demo");
    auto phone = AuthService::instance()->login(QString("velmora-noguide"), "trial", "trial");
    test::await(std::move(typed));
    test::await(std::move(phone));
    EXPECT_TRUE(AuthService::instance()->isLoggedIn());
    // The waiting sign-in ends without an error but takes nothing over: trial becomes neither the
    // session's user nor the first saved account.
    EXPECT_EQ(XtreamSession::instance()->username, "demo");
    EXPECT_EQ(LocalStore::instance()->savedAccounts()[0]["username"], "demo");

    test::await(AuthService::instance()->logout());
    auto late = AuthService::instance()->login(QString("velmora-noguide"), "demo", "demo");
    // The 300 ms delay still applies, so after 100 ms the sign-in is waiting for the panel when
    // the sign-out comes.
    QTest::qWait(100);
    test::await(AuthService::instance()->logout());
    test::await(std::move(late));
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());
    EXPECT_EQ(XtreamSession::instance()->baseUrl, std::nullopt)
        << "the signed-out session stays empty";
}

TEST_F(AccountServicesTest, Activation)
{
    DeviceService device(&api);
    const QString id = device.deviceId();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}$").match(id).hasMatch()) << id.toStdString();
    const ActivationInfo first = test::await(device.initActivation());
    test::await(device.initActivation());
    size_t inits = 0;
    for (const auto& request : peers->requests()) {
        if (request.path == "/v1/auth/activation/init") {
            ++inits;
            const auto body = nlohmann::json::parse(request.body);
            // Despite its key, macAddress carries the drawn device id of eight hexadecimal digits,
            // not a hardware address.
            EXPECT_EQ(body["macAddress"], id.toStdString());
            EXPECT_EQ(body["deviceType"], "windows");
            EXPECT_EQ(body["appVersion"], "1.7.7");
        }
    }
    EXPECT_EQ(inits, 2u);
    // A new run draws its own: five runs do not all share one id.
    QSet<QString> drawn{id};
    for (int run = 0; run < 5; ++run)
        drawn.insert(DeviceService(&api).deviceId());
    // Drawn ids may repeat by chance, so the check asks only that the six draws are not all equal.
    EXPECT_GT(drawn.size(), 1) << "a new run draws its own";
    EXPECT_EQ(test::await(device.pollActivation(first.sessionCode)).status, "pending");

    peers->faults().setAnswer("/v1/auth/activation/init", 200,
                              R"({"macAddress":"X","sessionCode":"S","qrPayload":"Q"})");
    EXPECT_THROW(test::await(device.initActivation()), FormatError);
    peers->faults().setAnswer("/v1/auth/activation/poll/ABC", 200, R"([1])");
    EXPECT_THROW(test::await(device.pollActivation("ABC")), FormatError);
    // The code becomes part of the request path, so one with dots and slashes has to be refused:
    // it would turn the poll address into /v1/auth/dns.
    EXPECT_THROW(test::await(device.pollActivation("../../dns")), FormatError);
}

class ProfileSyncTest : public AccountServicesTest
{
protected:
    // Members are destroyed in reverse order: first the service, which was given a plain pointer
    // to the store, then the store, and last the folder the store was opened on.
    QTemporaryDir folder;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<ProfileService> profiles;

    void SetUp() override
    {
        AccountServicesTest::SetUp();
        // Set before the store is made, since SecretStore is shared and the test's secrets have to
        // go under a name of their own.
        SecretStore::instance()->setServiceName(test::ownServiceName("sync"));
        store = std::make_unique<LocalStore>(folder.path());
        test::await(store->load());
        profiles = std::make_unique<ProfileService>(&api, store.get());
        // With 200 ms, the waits of 400 and 500 ms in the tests are long enough to tell an upload
        // that went out from one that never comes.
        profiles->setUploadDelay(std::chrono::milliseconds(200));
    }
    // Waits for secrets still being handled, so that the store is not destroyed in the middle of
    // it.
    void TearDown() override { test::await(store->secretsSettled()); }
};

TEST_F(ProfileSyncTest, TenQuickChangesGiveOnePut)
{
    test::await(profiles->signup("ada", "s3cret-pass", ""));
    EXPECT_EQ(store->profileName(), "ada") << "no display name: the profile id's owner";
    test::await(profiles->signup("bob", "s3cret-pass", "Bob"));
    EXPECT_EQ(store->profileName(), "Bob");
    // The sign-ups may have left an upload waiting; twice the delay lets it go out before the log
    // is cleared.
    test::settle(400);
    peers->clearRequests();
    for (int i = 0; i < 10; ++i)
        store->toggleFavorite({QString::number(i), ContentKind::Movie, "M", std::nullopt});
    // The ten changes came without a turn of the event loop, so a delayed upload cannot have
    // started yet.
    EXPECT_EQ(count("PUT", "/v1/profile/library"), 0u);
    ASSERT_TRUE((QTest::qWaitFor([&] { return count("PUT", "/v1/profile/library") > 0; }, 3000)));
    // Two more delays would bring to light a second upload following the first.
    test::settle(400);
    ASSERT_EQ(count("PUT", "/v1/profile/library"), 1u);
    const auto put = peers->requests().back();
    EXPECT_EQ(put.headers.at("x-profile-id"), store->profileId()->toStdString());
    EXPECT_EQ(nlohmann::json::parse(put.body)["favorites"].size(), 10u);
}

TEST_F(ProfileSyncTest, PullMergesAndLogoutCancelsThePendingUpload)
{
    test::await(profiles->signup("cy", "s3cret-pass", "Cy"));
    const std::string id = store->profileId()->toStdString();
    // A plain HTTP client plays another device that writes to the same profile, past the service
    // and the store under test.
    httplib::Client client("127.0.0.1", peers->port());
    client.Put("/v1/profile/library", {{"x-profile-id", id}},
               R"({"favorites":[{"id":"far","kind":"series","name":"Far","imageUrl":null}],
                   "positions":{"m":[30,100]},"watching":[],"collections":{}})",
               "application/json");
    test::await(profiles->pull());
    EXPECT_TRUE(store->isFavorite("far"));
    // The pair [30,100] gives 30: its first number is the place to resume from.
    EXPECT_EQ(store->resumeSeconds("m"), 30);

    peers->faults().set("/v1/profile/library", "status:500");
    test::await(profiles->pull()); // silent
    EXPECT_TRUE(store->isFavorite("far"));
    peers->faults().clear();

    // Lets an upload brought about by the merge go out first, so that the one pending below
    // belongs to the toggle.
    test::settle(400);
    peers->clearRequests();
    store->toggleFavorite({"new", ContentKind::Movie, "N", std::nullopt});
    EXPECT_TRUE(profiles->uploadPending());
    profiles->logout();
    EXPECT_FALSE(profiles->uploadPending());
    // Neither the change waiting at logout nor this one made after it may be uploaded.
    store->toggleFavorite({"after", ContentKind::Movie, "A", std::nullopt});
    test::settle(500);
    EXPECT_EQ(count("PUT", "/v1/profile/library"), 0u);
}

// Signing in on a new device during a network glitch: the pull fails, so the
// (empty) library here is never uploaded over the cloud's; once a pull has
// worked, changes upload again.
TEST_F(ProfileSyncTest, NothingIsUploadedBeforeAPullWorked)
{
    peers->faults().set("/v1/profile/library", "status:503");
    test::await(profiles->signup("eve", "s3cret-pass", "Eve"));
    // The failed pull does not undo the sign-up; only the uploads are held back.
    ASSERT_TRUE(profiles->signedIn());
    store->toggleFavorite({"1", ContentKind::Movie, "One", std::nullopt});
    test::settle(500);
    EXPECT_EQ(count("PUT", "/v1/profile/library"), 0u);

    peers->faults().clear();
    // No pull() is called after the fault is cleared: the service has to make up for it by itself
    // before this change may go up.
    store->toggleFavorite({"2", ContentKind::Movie, "Two", std::nullopt});
    EXPECT_TRUE((QTest::qWaitFor([&] { return count("PUT", "/v1/profile/library") == 1u; }, 3000)));
}

// A pull still on its way when the profile signs out merges nothing.
TEST_F(ProfileSyncTest, APullAcrossASignOutMergesNothing)
{
    test::await(profiles->signup("fay", "s3cret-pass", "Fay"));
    httplib::Client client("127.0.0.1", peers->port());
    client.Put("/v1/profile/library", {{"x-profile-id", store->profileId()->toStdString()}},
               R"({"favorites":[{"id":"cloud","kind":"vod","name":"C","imageUrl":null}],
                   "positions":{},"watching":[],"collections":{}})",
               "application/json");
    peers->faults().set("/v1/profile/library", "delay:300");
    auto pulling = profiles->pull();
    // Gives the request time to leave, so that the sign-out falls between the question and its
    // delayed answer.
    QTest::qWait(100);
    profiles->logout();
    test::await(std::move(pulling));
    EXPECT_FALSE(store->isFavorite("cloud"));
}

TEST_F(ProfileSyncTest, StartUpWithAStoredProfilePullsBeforeAnyUpload)
{
    EXPECT_THROW(test::await(profiles->login("nobody", "x")), RequestError);
    EXPECT_FALSE(profiles->signedIn());

    // Signs up directly at the server, past ProfileService, so the stored profile below is one
    // that no pull has been made for.
    const std::string profileId = peers.signUpProfile("dee", "s3cret-pass", "Dee");
    ASSERT_FALSE(profileId.empty());
    store->setProfile(QString::fromStdString(profileId), QString("Dee"));

    // The next run: the profile comes from store.json.
    auto nextStore = std::make_unique<LocalStore>(folder.path());
    test::await(nextStore->load());
    ProfileService nextRun(&api, nextStore.get());
    nextRun.setUploadDelay(std::chrono::milliseconds(100));
    peers->clearRequests();
    test::await(nextRun.bootstrap());
    ASSERT_EQ(count("GET", "/v1/profile/library"), 1u);
    // The pull has to be the very first request in the log, not merely one of them.
    EXPECT_EQ(peers->requests().front().method, "GET");
    EXPECT_EQ(peers->requests().front().headers.at("x-profile-id"), profileId);
    nextStore->toggleFavorite({"1", ContentKind::Movie, "One", std::nullopt});
    EXPECT_TRUE((QTest::qWaitFor([&] { return count("PUT", "/v1/profile/library") == 1; }, 3000)));
    // TearDown() waits only for the fixture's store, so this second one has to be settled here.
    test::await(nextStore->secretsSettled());
}

} // namespace
