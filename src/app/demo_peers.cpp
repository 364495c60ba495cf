#include "demo_peers.h"

#include "core/services/demo_status.h"
#include "media.h"
#include "peers_server.h"

#include <QStandardPaths>
#include <memory>
#include <thread>

namespace velmora {

namespace {
// The subtitle add-on's configuration segment: an id and the wanted languages.
constexpr const char* kSubtitleConfig =
    "/velmora1-%7B%22languages%22%3A%5B%22en%22%2C%22hi%22%2C%22zh%22%2C%22fr%22%2C%22de%22%5D"
    "%2C%22maxSubtitles%22%3A10%7D";
} // namespace

AppSettings startDemoPeers(AppSettings settings)
{
    // Never destroyed: the thread that makes the media may still run when
    // the program ends.
    static peers::PeersServer* running = nullptr;
    if (!running) {
        peers::PeersOptions options;
        options.dataDir =
            (QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/demo-peers")
                .toStdString();
        // Made behind the window the first time, which shows at once and
        // says how far it is; later starts find them made.
        options.mediaLater = peers::mediaMissing(options.dataDir + "/media");
        running = new peers::PeersServer(options);
        running->start();
        if (options.mediaLater) {
            DemoStatus::instance()->tellProgress(0, 5);
            std::thread([] {
                try {
                    running->makeMedia([](int done, int total) {
                        DemoStatus::instance()->tellProgress(done, total);
                    });
                    DemoStatus::instance()->tellDone();
                } catch (const std::exception& error) {
                    DemoStatus::instance()->tellFailed(QString::fromUtf8(error.what()));
                }
            }).detach();
        }
    }
    const QString base = QString::fromStdString(running->baseUrl());
    settings.backendUrl = QUrl(base + "/v1");
    settings.metadataUrl = QUrl(base);
    settings.subtitlesUrl = QUrl(base + QString::fromLatin1(kSubtitleConfig));
    return settings;
}

} // namespace velmora
