#pragma once

#include <QQuickAsyncImageProvider>
#include <chrono>

class QNetworkAccessManager;

namespace velmora {

// Serves "image://net/<percent-encoded URL>": downloads through a disk cache,
// decodes at the size the view asks for, and keeps the decoded image in
// DecodedImageCache so that scrolling back shows it at once.
// "image://net/cover/<radius>/<percent-encoded URL>" with a whole sourceSize
// gives the picture cut to that box, its corners rounded by radius pixels.
class NetworkImageProvider : public QQuickAsyncImageProvider
{
public:
    NetworkImageProvider();

    // Pictures are outside input. A download is given up past this size or
    // time, or after this long without a byte; a picture whose header claims
    // more than these dimensions is not decoded.
    static constexpr qint64 kMaxDownloadBytes = 16LL * 1024 * 1024;
    static constexpr std::chrono::seconds kDownloadTimeout{30};
    static constexpr std::chrono::seconds kSilenceTimeout{15};
    static constexpr int kMaxSide = 10000;
    static constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;
    static constexpr int kMaxDecodeMegabytes = 256;
    // Whether a picture of this size (as its header gives it) is decoded.
    static bool plausibleSize(const QSize& size);

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

private:
    QNetworkAccessManager* m_network; // lives on the GUI thread
};

} // namespace velmora
