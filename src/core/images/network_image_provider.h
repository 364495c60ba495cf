#pragma once

#include <QQuickAsyncImageProvider>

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

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

private:
    QNetworkAccessManager* m_network; // lives on the GUI thread
};

} // namespace velmora
