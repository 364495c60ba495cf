/*
 * Points the backend, metadata and subtitle addresses of the given settings at one server, which
 * the first call makes and starts and later calls reuse through a function-local static.
 */
#include "demo_peers.h"

#include "media.h"
#include "peers_server.h"

#include <QStandardPaths>
#include <cstdio>
#include <memory>

namespace velmora {

namespace {
// The subtitle add-on's configuration segment: an id and the wanted languages.
constexpr const char* kSubtitleConfig =
    "/velmora1-%7B%22languages%22%3A%5B%22en%22%2C%22hi%22%2C%22zh%22%2C%22fr%22%2C%22de%22%5D"
    "%2C%22maxSubtitles%22%3A10%7D";
} // namespace

AppSettings startDemoPeers(AppSettings settings)
{
    static std::unique_ptr<peers::PeersServer> running;
    if (!running) {
        peers::PeersOptions options;
        options.dataDir =
            (QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/demo-peers")
                .toStdString();
        // Checked before the server is made and started, so the notice is printed ahead of both.
        if (peers::mediaMissing(options.dataDir + "/media"))
            std::fputs("velmora-tv: making the demo's media once (this takes a minute)\n", stderr);
        running = std::make_unique<peers::PeersServer>(options);
        running->start();
    }
    const QString base = QString::fromStdString(running->baseUrl());
    settings.backendUrl = QUrl(base + "/v1");
    settings.metadataUrl = QUrl(base);
    // The constant begins with its own slash and joins the base as a path segment.
    settings.subtitlesUrl = QUrl(base + QString::fromLatin1(kSubtitleConfig));
    return settings;
}

} // namespace velmora
