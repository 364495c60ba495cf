#include "catalogue.h"
#include "core/router/route_table.h"
#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/data_folder.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/play_queue.h"
#include "core/services/profile_service.h"
#include "core/services/secret_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "features/player/screens/player_screen.h"
#include "support/await.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>
#include <QtTest/QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// The stand-in provider's account whose password no other text contains.
const QString kUser = QStringLiteral("viewer");
const QByteArray kPassword = QByteArrayLiteral("Zq8vT3xK");

// Everything the process logs while it lives: what it writes to stderr (the
// toolkit's messages and anything a library prints) and every message of the
// toolkit's handler, which may also go elsewhere when stderr is no terminal.
class LogCapture
{
public:
    LogCapture()
    {
        std::fflush(stderr);
        m_savedStderr = ::dup(STDERR_FILENO);
        const int fd = ::open(m_file.fileName().toLocal8Bit().constData(), O_WRONLY | O_TRUNC);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
        s_messages.clear();
        s_previous = qInstallMessageHandler(collect);
    }
    ~LogCapture() { finish(); }

    QByteArray finish()
    {
        if (m_savedStderr >= 0) {
            qInstallMessageHandler(s_previous);
            std::fflush(stderr);
            ::dup2(m_savedStderr, STDERR_FILENO);
            ::close(m_savedStderr);
            m_savedStderr = -1;
        }
        QFile written(m_file.fileName());
        written.open(QIODevice::ReadOnly);
        QMutexLocker lock(&s_mutex);
        return written.readAll() + '\n' + s_messages.join('\n').toUtf8();
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_messages.append(text);
        }
        if (s_previous)
            s_previous(type, context, text);
    }

    struct File : QTemporaryFile
    {
        File() { open(); }
    } m_file;
    int m_savedStderr = -1;
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_messages;
};

// Plays `args` until the picture runs, then holds it at `at` seconds and
// closes the player, which saves the progress.
void watch(const PlayerArgs& args, double at)
{
    PlayerScreen player;
    VideoEngine::Config config;
    config.videoOutput = "null";
    config.audioOutput = "null";
    config.hwdec = "no";
    player.setEngineConfig(config);
    player.setServices(Services::instances());
    player.setPlayerArgs(args);
    player.open();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player.duration() > 0 && player.position() > 0; }, 15000))
        << args.title.toStdString() << " did not start";
    player.engine()->pause();
    player.engine()->seek(at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player.position() - at) < 0.5; }, 8000));
    player.close();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A reverse proxy that serves the stand-in provider under a path, as panels
// behind one often are ("http://host:port/xc"). Whole answers are fetched and
// the proxy's own server answers ranges from them.
class PrefixProxy
{
public:
    PrefixProxy(int target, std::string prefix) : m_prefix(std::move(prefix))
    {
        m_server.Get(m_prefix + "/.*", [this, target](const httplib::Request& request,
                                                      httplib::Response& response) {
            httplib::Client client("127.0.0.1", target);
            const auto answer = client.Get(request.target.substr(m_prefix.size()));
            if (!answer) {
                response.status = 502;
                return;
            }
            response.status = answer->status;
            response.set_content(answer->body, answer->get_header_value("Content-Type"));
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~PrefixProxy()
    {
        m_server.stop();
        m_thread.join();
    }
    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QString::fromStdString(m_prefix);
    }

private:
    std::string m_prefix;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// Signs in with a provider account, plays a movie and an episode, builds the
// search index and syncs the library to the cloud profile; then the password
// is looked for everywhere something was written: every file of the data
// folder (store.json, the index files, the guide cache), the cloud library
// and the log. `prefix`: the provider is reached through a proxy under that
// path, as an address typed in.
void expectNoPasswordAtRest(const std::string& prefix)
{
    QTemporaryDir data;
    const QByteArray savedAppData = qgetenv("APPDATA");
    qputenv("APPDATA", data.path().toLocal8Bit());
    auto restore = qScopeGuard([&] { qputenv("APPDATA", savedAppData); });
    LogCapture log;
    qWarning("capture check"); // shows the capture is not blind

    test::RunningPeers peers;
    std::optional<PrefixProxy> proxy;
    if (!prefix.empty())
        proxy.emplace(peers->port(), prefix);
    const QString backend = QString::fromStdString(peers->baseUrl());
    const QString base = proxy ? proxy->base() : backend;
    ApiClient::instance()->setBaseUrl(QUrl(backend + "/v1"));
    SecretStore::instance()->setServiceName("VelmoraTV-test-at-rest-" +
                                            QUuid::createUuid().toString(QUuid::Id128));
    LocalStore* store = LocalStore::instance();
    test::await(store->load());
    XtreamService::instance()->setIndexFolder(dataFolder());
    ProfileService* profile = ProfileService::instance();
    profile->setUploadDelay(100ms);
    test::await(profile->signup("viewer-cloud", "cloud-pass-1", "Viewer"));
    test::await(DnsService::instance()->getActiveProfiles());
    if (proxy)
        test::await(AuthService::instance()->loginAt(base, std::nullopt, kUser, kPassword));
    else
        test::await(AuthService::instance()->login(QString("velmora-main"), kUser, kPassword));
    ASSERT_TRUE(AuthService::instance()->isLoggedIn());
    ASSERT_EQ(XtreamSession::instance()->baseUrl, base);

    const auto& catalogue = peers->catalogue();
    const auto& movie = catalogue.movies().front();
    PlayerArgs film;
    film.url = XtreamSession::instance()->movieUrl(QString::number(movie.id),
                                                   QString::fromStdString(movie.extension()));
    film.title = "A movie";
    film.type = PlaybackKind::Movie;
    film.contentId = QString::number(movie.id);
    film.poster = base + "/images/cover/" + *film.contentId + ".jpg";
    ASSERT_TRUE(film.url.contains(kPassword)) << "the address played carries the account";
    watch(film, movie.extension() == "mkv" ? 60 : 20);

    PlayQueue::instance()->setSeries(std::nullopt, {}, std::nullopt, std::nullopt);
    const int show = catalogue.shows().front().id;
    PlayerArgs episode;
    episode.url = XtreamSession::instance()->episodeUrl(QString::number(show * 100 + 11), "mp4");
    episode.title = "S1 E1";
    episode.type = PlaybackKind::Episode;
    episode.contentId = QString::number(show * 100 + 11);
    episode.key = "series:" + QString::number(show);
    episode.ctitle = "A series";
    episode.sub = "S1 E1";
    watch(episode, 16);
    ASSERT_EQ(store->continueWatching().size(), 2) << "both were saved to resume";
    EXPECT_EQ(store->continueWatching().last().imageUrl, film.poster)
        << "a kept picture comes back whole";
    const StoredItem channel{"1001", ContentKind::Channel, "A channel",
                             base + "/images/logo/1001.png"};
    store->toggleFavorite(channel);
    EXPECT_EQ(store->favorites().first().imageUrl, channel.imageUrl);

    test::await(XtreamService::instance()->ensureSearchIndex());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile->uploadPending(); }, 5000));
    test::settle(500); // the upload's answer
    test::await(store->secretsSettled());

    // Every file written under the data folder, each checked to hold what it should.
    int files = 0;
    QDirIterator it(dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        EXPECT_FALSE(readAll(path).contains(kPassword)) << path.toStdString();
    }
    const QByteArray stored = readAll(dataFolder() + "/store.json");
    EXPECT_TRUE(stored.contains("movie/" + film.contentId->toUtf8()) &&
                stored.contains("series/" + episode.contentId->toUtf8()))
        << "the progress entries keep their addresses, without the account";
    EXPECT_TRUE(readAll(XtreamService::instance()->indexPath(index::Kind::Movies))
                    .contains(film.contentId->toUtf8()));
    EXPECT_GE(files, 3) << "store.json and the two index files at least";
    // The provider's server is named nowhere in the store: pictures keep their path only.
    const QByteArray server = QUrl(base).authority().toUtf8();
    EXPECT_FALSE(stored.contains(server)) << stored.toStdString();
    EXPECT_TRUE(stored.contains("\"/images/logo/1001.png\""));

    httplib::Client client("127.0.0.1", peers->port());
    const auto library =
        client.Get("/v1/profile/library", {{"x-profile-id", store->profileId()->toStdString()}});
    ASSERT_TRUE(library && library->status == 200);
    EXPECT_NE(library->body.find("movie/" + film.contentId->toStdString()), std::string::npos)
        << library->body;
    EXPECT_EQ(library->body.find(kPassword.toStdString()), std::string::npos) << library->body;
    EXPECT_EQ(library->body.find(server.toStdString()), std::string::npos) << library->body;

    test::await(AuthService::instance()->logout());
    if (const auto kept = store->localServerAt(base))
        store->removeLocalServer(kept->id);
    const QByteArray logged = log.finish();
    EXPECT_TRUE(logged.contains("capture check"));
    EXPECT_FALSE(logged.contains(kPassword)) << logged.toStdString();
}

TEST(SecretsAtRest, NoPasswordInTheStoreTheCloudTheIndexOrTheLog)
{
    expectNoPasswordAtRest("");
}

TEST(SecretsAtRest, NoPasswordAtRestWithAServerBehindAPath)
{
    expectNoPasswordAtRest("/xc");
}

} // namespace
