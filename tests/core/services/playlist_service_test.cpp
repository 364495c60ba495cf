/*
 * Loads playlists from a local test server and from temporary files, then signs in with them and
 * checks what is served. The earlier tests call PlaylistService directly; the last two go through
 * AuthService, which puts the playlist into the shared XtreamSession, and read it back through
 * XtreamService. These services and LocalStore are shared instances whose state outlives a test,
 * so the sign-in tests make sure the store is loaded first, and at their end log out and remove
 * the server entry they made.
 */
#include "core/net/errors.h"
#include "core/net/http_client.h"
#include "core/services/auth_service.h"
#include "core/services/data_folder.h"
#include "core/services/local_store.h"
#include "core/services/playlist_service.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "support/await.h"
#include "support/peers_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Playlists read from the stand-in's addresses over loopback and from files.
class PlaylistServiceTest : public ::testing::Test
{
protected:
    // Must stay above base: members are initialised in the order they are declared, and base asks
    // peers for its address.
    test::RunningPeers peers;
    QString base = QString::fromStdString(peers->baseUrl());
    // Deleted with its contents when the test ends, so an address made by file() or sparse() is
    // good for that test alone.
    QTemporaryDir folder;

    // The counter gives each call its own name (1.m3u, 2.m3u and so on), so one test can hold
    // several playlists at once, as the table of failures does.
    QString file(const QByteArray& text)
    {
        const QString path = folder.filePath(QString::number(++m_files) + ".m3u");
        // Closed, and so flushed, by its destructor on return, before a caller can load the
        // address.
        QFile out(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return QUrl::fromLocalFile(path).toString();
    }
    // A file of `bytes` that takes no room on disk.
    QString sparse(qint64 bytes)
    {
        // The name is fixed, so a second call in the same test would replace the first file.
        const QString path = folder.filePath("huge.m3u");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_TRUE(out.resize(bytes));
        return QUrl::fromLocalFile(path).toString();
    }
    // What loading `address` fails with; "" when it loads.
    QString failure(const QString& address)
    {
        // Just UserError is turned into text. Any other exception leaves this method and fails the
        // test, so it cannot pass for an expected message.
        try {
            test::await(PlaylistService::instance()->load(address));
            return {};
        } catch (const UserError& error) {
            return error.message();
        }
    }

private:
    int m_files = 0;
};

TEST_F(PlaylistServiceTest, APanelsPlaylistReadsAsItsCatalogue)
{
    const auto catalogue = test::await(PlaylistService::instance()->load(
        base + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts"));
    ASSERT_TRUE(catalogue);
    EXPECT_FALSE(catalogue->categories(ContentKind::Channel).isEmpty());
    EXPECT_FALSE(catalogue->categories(ContentKind::Movie).isEmpty());
    EXPECT_FALSE(catalogue->categories(ContentKind::Series).isEmpty());
    EXPECT_EQ(catalogue->skipped(), 0u);
    ASSERT_EQ(catalogue->guideUrls().size(), 1);
    EXPECT_TRUE(catalogue->guideUrls()[0].startsWith(base + "/xmltv.php"));
    // The panel's stream ids stay the playlist's ids.
    const QList<Channel> channels = catalogue->channels(QString());
    ASSERT_FALSE(channels.isEmpty());
    // The id is the last part of the panel's path without its extension, so putting it back into
    // the path must give the address the playlist holds.
    EXPECT_EQ(channels[0].streamUrl, base + "/live/demo/demo/" + channels[0].id + ".ts");
}

// A channel with an archive: the catch-up address the playlist's "xc" rule
// makes is one the panel answers with the programme's stream.
TEST_F(PlaylistServiceTest, APanelsPlaylistGivesCatchupThePanelPlays)
{
    const auto catalogue = test::await(PlaylistService::instance()->load(
        base + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts"));
    // Stays empty until the first channel with an archive is met; later ones do not replace it.
    std::optional<Channel> archived;
    for (const Channel& channel : catalogue->channels(QString()))
        if (channel.tvArchive && !archived)
            archived = channel;
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->archiveDays, 7);
    // An hour back, a programme of 30 minutes has already ended and lies well inside the 7 days of
    // archive.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    const QString url = catalogue->catchupUrl(archived->id, start, 30);
    EXPECT_TRUE(url.startsWith(base + "/timeshift/demo/demo/30/")) << url.toStdString();
    HttpClient client;
    HttpRequest request;
    request.url = QUrl(url);
    // Asks for the first 1024 bytes, enough to tell what kind of stream it is without fetching the
    // whole programme.
    request.headers = {{"Range", "bytes=0-1023"}};
    const HttpResponse answer = test::await(client.send(request));
    EXPECT_GE(answer.status, 200);
    EXPECT_FALSE(answer.body.isEmpty());
    // 0x47 is the sync byte that starts each MPEG-TS packet, so an error page would not pass here.
    EXPECT_EQ(answer.body.front(), 0x47) << "an MPEG-TS packet";
}

TEST_F(PlaylistServiceTest, TheTrickyFileKeepsWhatItCanAndCountsTheRest)
{
    const auto catalogue =
        test::await(PlaylistService::instance()->load(base + "/playlist/tricky.m3u"));
    EXPECT_EQ(catalogue->skipped(), 1u) << "the entry without an address";
    QStringList groups;
    for (const Category& category : catalogue->categories(ContentKind::Channel))
        groups.append(category.name);
    // "News, and more" stays one group: a comma in a group name does not split it.
    EXPECT_EQ(groups, QStringList({"News", "Favourites", "News, and more", "Other"}));
    EXPECT_EQ(catalogue->categories(ContentKind::Movie).size(), 1);
    EXPECT_EQ(catalogue->categories(ContentKind::Series).size(), 1);
    const QList<Channel> channels = catalogue->channels(QString());
    ASSERT_EQ(channels.size(), 2) << "the same address twice is one channel";
    // Takes all that follows the first "|", which is the headers without the address.
    EXPECT_EQ(channels[1].streamUrl.section(u'|', 1),
              "User-Agent=VelmoraTricky/1.0&Referer=" + base + "/");
}

TEST_F(PlaylistServiceTest, FailuresSayWhatWentWrong)
{
    // Nothing creates this file, so the address is well formed but leads nowhere.
    const QString missing = QUrl::fromLocalFile(folder.filePath("missing.m3u")).toString();
    // Each row is one way to fail, with the exact message expected. A readable answer or file that
    // is no playlist, even an empty one, gives kNotAPlaylist, while a wrong password, a closed
    // port and a missing file have messages of their own. The row with "" does load, and shows
    // that Windows line endings are accepted. The last file is one byte over the limit, the
    // smallest size that must be turned down.
    const struct
    {
        QString address;
        const char* expected;
    } cases[] = {
        {base + "/get.php?username=demo&password=wrong", PlaylistService::kRefused},
        {base + "/v1/dns", PlaylistService::kNotAPlaylist},
        {"http://127.0.0.1:9/list.m3u", PlaylistService::kUnreachable},
        {missing, PlaylistService::kNoFile},
        {file("{\"not\": \"a playlist\"}"), PlaylistService::kNotAPlaylist},
        {file(""), PlaylistService::kNotAPlaylist},
        {file("#EXTM3U\r\n#EXTINF:-1,Only\r\nhttp://a/1.ts\r\n"), ""},
        {sparse(PlaylistService::kMaxBytes + 1), "This playlist file is larger than 1024 MB."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.address), QString::fromUtf8(c.expected)) << c.address.toStdString();
}

TEST_F(PlaylistServiceTest, TypedAddressesAreWebAddressesOrWholePaths)
{
    const struct
    {
        QString typed;
        QString expected;
    } cases[] = {
        {"  https://h/p.m3u?u=1 ", "https://h/p.m3u?u=1"},
        {"http://h:8080/get.php", "http://h:8080/get.php"},
        {"/srv/lists/../a b.m3u", "file:///srv/a b.m3u"},
        {"file:///srv/a.m3u", "file:///srv/a.m3u"},
        {"~/a.m3u", QUrl::fromLocalFile(QDir::homePath() + "/a.m3u").toString()},
        {"lists/a.m3u", ""},
        {"ftp://h/a.m3u", ""},
        {"http:///nohost", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaylistService::normalised(c.typed), c.expected) << c.typed.toStdString();
    // A file is titled by its decoded name. A web address is titled by its host alone, which keeps
    // an account in the query out of the title.
    EXPECT_EQ(PlaylistService::titleOf("file:///srv/My%20List.m3u"), "My List.m3u");
    EXPECT_EQ(PlaylistService::titleOf("http://iptv.example:8080/get.php?u=a"), "iptv.example");
}

// Signing in with a playlist: the provider's part answers from it, the
// address is kept only in protected storage, and a playlist that fails
// leaves the account in use as it was.
TEST_F(PlaylistServiceTest, SigningInServesTheCatalogueAndKeepsTheAddressProtected)
{
    // The password is an unusual word, so finding it in store.json later can only mean that the
    // address was written there. The address ends in "/" for the check that it is kept as typed.
    const QString address = base + "/get.php?username=viewer&password=Zq8vT3xK&type=m3u_plus&x=/";
    if (!LocalStore::instance()->loaded())
        test::await(LocalStore::instance()->load());
    AuthService* auth = AuthService::instance();
    // Clears whatever session an earlier test left, then signs in to the panel, so that the failed
    // playlist below has an account to leave alone.
    test::await(auth->logout());
    test::await(auth->loginAt(base, std::nullopt, "demo", "demo"));
    EXPECT_EQ(failure(address + "x"), ""); // the stand-in ignores what follows
    try {
        test::await(auth->loginPlaylist(base + "/v1/dns", std::nullopt));
        ADD_FAILURE() << "a page that is no playlist signed in";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(), PlaylistService::kNotAPlaylist);
    }
    // The session is one shared object, so the same pointer shows the state after the failed
    // sign-in here and after the successful one below.
    XtreamSession* session = XtreamSession::instance();
    EXPECT_FALSE(session->isPlaylist()) << "the account signed in stays";
    EXPECT_EQ(session->username, "demo");

    test::await(auth->loginPlaylist(address, std::nullopt));
    ASSERT_TRUE(session->isPlaylist());
    EXPECT_EQ(session->baseUrl, address) << "the address as typed, its last \"/\" too";
    EXPECT_TRUE(auth->isLoggedIn());
    EXPECT_TRUE(session->epgUrl && session->epgUrl->startsWith(base + "/xmltv.php"))
        << "the playlist's own guide";

    XtreamService* service = XtreamService::instance();
    const QList<Category> live = test::await(service->getLiveCategories());
    ASSERT_FALSE(live.isEmpty());
    const QList<Channel> channels = test::await(service->getLiveStreams(live[0].id));
    ASSERT_FALSE(channels.isEmpty());
    // The id and the kept form must both lead back to the channel's own address, as they would for
    // a panel account.
    EXPECT_EQ(session->liveUrl(channels[0].id), channels[0].streamUrl);
    EXPECT_EQ(session->withAccount(session->keptForm(channels[0].streamUrl)),
              channels[0].streamUrl);
    // With a playlist the short guide comes back as an empty list, not as an exception.
    EXPECT_TRUE(test::await(service->getShortEpg(channels[0].id)).isEmpty());

    const QString folderOfIndex = folder.filePath("index");
    // Points the shared service at this test's folder. It is reset below, since the service
    // outlives the folder.
    service->setIndexFolder(folderOfIndex);
    test::await(service->ensureSearchIndex());
    EXPECT_TRUE(service->indexReady());
    EXPECT_GT(service->vodIndex().size(), 0u);
    EXPECT_GT(service->seriesIndex().size(), 0u);
    // Also holds when the folder was never created, as QDir then lists nothing.
    EXPECT_TRUE(QDir(folderOfIndex).entryList(QDir::Files).isEmpty())
        << "a playlist's titles are never written down";
    service->setIndexFolder(QString());

    const auto kept = LocalStore::instance()->localServerAt(address);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->playlist);
    // Waited for before store.json is read, so the checks see the file once the store has dealt
    // with its secrets.
    test::await(LocalStore::instance()->secretsSettled());
    QFile store(dataFolder() + "/store.json");
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray text = store.readAll();
    EXPECT_FALSE(text.contains("Zq8vT3xK")) << "the address holds the account";
    // Looks for the path as well as the password, so an address stored with its account cut out
    // would fail too.
    EXPECT_FALSE(text.contains("get.php"));

    // Kept, it signs in again from the list, with no account to type.
    test::await(auth->logout());
    test::await(auth->login(kept->id, QString(), QString()));
    EXPECT_TRUE(session->isPlaylist());
    // The entry is removed after signing out, so that later tests do not find this server in the
    // list.
    test::await(auth->logout());
    LocalStore::instance()->removeLocalServer(kept->id);
}

// "Update playlist": the playlist is read again and what it holds now is
// served; one that fails to read leaves the one in use.
TEST_F(PlaylistServiceTest, UpdatingReadsThePlaylistAgain)
{
    if (!LocalStore::instance()->loaded())
        test::await(LocalStore::instance()->load());
    const QString address = file("#EXTINF:-1 group-title=\"Before\",One\nhttp://a/1.ts\n");
    AuthService* auth = AuthService::instance();
    test::await(auth->loginPlaylist(address, std::nullopt));
    XtreamService* service = XtreamService::instance();
    // Asks the service anew on each call, so the same check shows what is served before the
    // update, after it and after a failed one.
    const auto groups = [&] {
        QStringList names;
        for (const Category& category : test::await(service->fetchCategories(ContentKind::Channel)))
            names.append(category.name);
        return names;
    };
    EXPECT_EQ(groups(), QStringList({"Before"}));

    // The new text goes into the same file, because the update reads the address used at sign-in.
    const QString path = QUrl(address).toLocalFile();
    {
        // The inner block closes the file, and so flushes it, before refreshCatalog reads it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("#EXTINF:-1 group-title=\"After\",One\nhttp://a/1.ts\n"
                  "#EXTINF:0 group-title=\"Films\",A Film\nhttp://a/f.mkv\n");
    }
    test::await(service->refreshCatalog());
    EXPECT_EQ(groups(), QStringList({"After"}));
    // The first text had no films and the second has one, so 1 shows that the index was rebuilt
    // along with the groups.
    EXPECT_EQ(service->vodIndex().size(), 1u);

    // With its file gone, the playlist can no longer be read and the next update has to fail.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_ANY_THROW(test::await(service->refreshCatalog()));
    EXPECT_EQ(groups(), QStringList({"After"})) << "the playlist in use stays";
    EXPECT_EQ(service->vodIndex().size(), 1u);
    test::await(auth->logout());
    // The entry may be missing if signing in did not keep one, so the optional is checked before
    // its id is used.
    if (const auto kept = LocalStore::instance()->localServerAt(address))
        LocalStore::instance()->removeLocalServer(kept->id);
}

} // namespace
