/*
 * Runs the profile page and its service over real HTTP against the fixture's local backend. Each
 * test drives the page through its public calls, spins the event loop until a state changes, then
 * reads the page, the notices told or the backend's request log. The tests cover sign-in and
 * create errors, linking from a phone by code followed by a library sync, and the replacement of
 * expired codes. Faults set on the backend stay until they are cleared, so the order of steps
 * within a test matters.
 */
#include "core/services/profile_service.h"
#include "faults.h"
#include "features/settings/screens/profile_screen.h"
#include "support/screens_fixture.h"

#include <QTest>
#include <httplib.h>

using namespace velmora;

namespace {

// The profile page against the stand-in backend, with a profile service of
// its own over the test's store.
class ProfileScreenTest : public test::ScreensTest
{
protected:
    ApiClient api;
    std::unique_ptr<ProfileService> profiles;
    std::unique_ptr<ProfileScreen> screen;

    void SetUp() override
    {
        // The base goes first: the lines below already use its backend, store and notices.
        ScreensTest::SetUp();
        api.setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
        profiles = std::make_unique<ProfileService>(&api, store.get());
        // 300 ms fits easily inside the 5 s that the sync test waits for an upload.
        profiles->setUploadDelay(std::chrono::milliseconds(300));
        screen = std::make_unique<ProfileScreen>();
        Services own = services();
        own.notices = &pins->notices;
        own.profiles = profiles.get();
        screen->setServices(own);
    }
    void TearDown() override
    {
        // Teardown runs against the order of building: the page was handed a raw pointer to the
        // service, and the service one to the base's store.
        screen.reset();
        profiles.reset();
        ScreensTest::TearDown();
    }

    // Returns once the page is no longer busy, whether the submit worked or failed, so callers
    // check signedIn() or errorText() themselves. An empty name is what a plain sign-in passes.
    void submitAndWait(const QString& user, const QString& password, const QString& name = {})
    {
        screen->submit(user, password, name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->busy(); }, 10000));
    }
    // What the phone does: signs the link's code in to a profile.
    void linkFromPhone(const std::string& user, const std::string& password)
    {
        const std::string payload = screen->qrPayload().toStdString();
        // The code is whatever follows the last slash: a payload ending in "/link/AB12" gives
        // "AB12".
        const std::string code = payload.substr(payload.rfind('/') + 1);
        httplib::Client phone("127.0.0.1", peers->port());
        const httplib::Params form{{"username", user}, {"password", password}};
        // This call blocks the test's thread until the backend answers, so the page learns of the
        // link only when the event loop runs again.
        const auto answer = phone.Post("/link/" + code, form);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200);
    }
};

TEST_F(ProfileScreenTest, FormFailuresSayWhatWentWrong)
{
    screen->toggleMode();
    // The user name is trimmed to "zoe", and a display name of blanks counts as empty.
    submitAndWait("  zoe  ", "pass-word", "   ");
    ASSERT_TRUE(screen->signedIn()) << screen->errorText().toStdString();
    EXPECT_EQ(screen->profileName(), "zoe") << "an empty display name sends the user name";
    screen->signOut();
    EXPECT_FALSE(screen->signedIn());
    EXPECT_FALSE(screen->createMode()) << "signing out leaves create mode";

    // Signing out went back to sign-in mode, so create mode has to be chosen again before the
    // taken name can be tried.
    screen->toggleMode();
    submitAndWait("zoe", "another-pass", "Zoe");
    EXPECT_EQ(screen->errorText(), "That username is taken");
    EXPECT_FALSE(screen->signedIn());
    screen->toggleMode();
    EXPECT_EQ(screen->errorText(), "") << "changing mode clears the message";

    submitAndWait("zoe", "wrong-pass");
    EXPECT_EQ(screen->errorText(), "Invalid username or password");

    api.setBaseUrl(QUrl("http://127.0.0.1:9/v1")); // nothing listens there
    submitAndWait("zoe", "pass-word");
    EXPECT_EQ(screen->errorText(), "Could not connect. Try again.");

    // The fault sits on the fixture's backend, so the address must point there again. A 500 answer
    // reads the same to the user as a refused connection.
    peers->faults().set("/v1/profile/login", "status:500");
    api.setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
    submitAndWait("zoe", "pass-word");
    EXPECT_EQ(screen->errorText(), "Could not connect. Try again.");
    peers->faults().clear();

    submitAndWait(" zoe ", "pass-word");
    EXPECT_TRUE(screen->signedIn());
    EXPECT_EQ(screen->errorText(), "");
}

TEST_F(ProfileScreenTest, APhoneLinksTheProfileAndItSyncs)
{
    screen->toggleMode();
    // The profile has to exist first, because the phone signs in to it and does not create it.
    submitAndWait("ines", "pass-word", "Inès");
    screen->signOut(); // starts the phone link
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->qrPayload().isEmpty(); }, 5000));
    EXPECT_TRUE(screen->polling());

    linkFromPhone("ines", "pass-word");
    // At one poll every three seconds, 8 s leaves room for two polls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->signedIn(); }, 8000));
    EXPECT_EQ(screen->profileName(), "Inès");
    EXPECT_FALSE(screen->polling()) << "a completed link stops polling";

    // Library changes made afterwards reach the cloud profile.
    peers->clearRequests();
    store->toggleFavorite({"7", ContentKind::Movie, "Dune", std::nullopt});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& request : peers->requests())
                if (request.method == "PUT" && request.path == "/v1/profile/library")
                    return true;
            return false;
        },
        5000));

    screen->syncNow();
    // Checked at once, since the wait below would pass straight away if the sync had not yet
    // begun.
    EXPECT_TRUE(screen->syncing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->syncing(); }, 5000));
    EXPECT_EQ(pins->told.last(), "Synced");

    // "Synced" only when both ways worked; else why not.
    peers->faults().set("/v1/profile/library", "status:503");
    screen->syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->syncing(); }, 5000));
    EXPECT_EQ(pins->told.last(), "Could not sync: The server answered with status 503.");
    peers->faults().clear();
}

TEST_F(ProfileScreenTest, AnExpiredCodeIsReplacedAndPolledOnce)
{
    test::RunningPeers shortCodes([] {
        peers::PeersOptions options;
        options.codeTtlSeconds = 1;
        return options;
    }());
    // Set before open(), which asks for the first code.
    api.setBaseUrl(QUrl(QString::fromStdString(shortCodes->baseUrl()) + "/v1"));
    screen->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->qrPayload().isEmpty(); }, 5000));
    const QString first = screen->qrPayload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->qrPayload() != first; }, 10000))
        << "an expired code is replaced by a new one";
    EXPECT_TRUE(screen->polling());

    // One poll every three seconds, not one per code seen.
    shortCodes->clearRequests();
    // With polls 3 s apart, a 3.5 s window holds one or two: polls at 0.4 s and 3.4 s make two. A
    // timer left running for each replaced code would push the count higher.
    QTest::qWait(3500);
    size_t n = 0;
    // Searching from position 0 only makes this a test for the prefix, and each match adds one.
    for (const auto& request : shortCodes->requests())
        n += request.path.rfind("/v1/profile/link/poll/", 0) == 0;
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 2u);
}

} // namespace
