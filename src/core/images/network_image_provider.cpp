#include "network_image_provider.h"

#include "core/net/http_client.h"
#include "decoded_image_cache.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>
#include <climits>

namespace velmora {

namespace {

// The size to decode at: within the view's bound, where a side of 0 (a view
// that sets only sourceSize.width) leaves that side free. Never larger than
// the picture; invalid when the picture is used as it is.
QSize decodeSize(const QSize& full, const QSize& requested)
{
    const int maxWidth = requested.width() > 0 ? requested.width() : INT_MAX;
    const int maxHeight = requested.height() > 0 ? requested.height() : INT_MAX;
    if (!full.isValid() || (full.width() <= maxWidth && full.height() <= maxHeight))
        return {};
    return full.scaled(QSize(maxWidth, maxHeight), Qt::KeepAspectRatio);
}

QImage decode(const QByteArray& bytes, const QSize& requestedSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (const QSize size = decodeSize(reader.size(), requestedSize); size.isValid())
        reader.setScaledSize(size);
    return reader.read();
}

class NetworkImageResponse : public QQuickImageResponse
{
public:
    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override { m_cancelled = true; }

    void finish(const QImage& image, const QString& error)
    {
        m_image = image;
        m_error = error;
        emit finished();
    }

    void start(QNetworkAccessManager* network, const QUrl& url, const QString& key,
               const QSize& requestedSize)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        QNetworkReply* reply = network->get(request);
        QPointer<NetworkImageResponse> self(this);
        connect(reply, &QNetworkReply::finished, this, [=, this] {
            reply->deleteLater();
            if (m_cancelled)
                return finish({}, QStringLiteral("cancelled"));
            // A picture that is missing or broken is ordinary for a provider:
            // it ends as no picture rather than an error, so the view shows
            // its placeholder (it checks for a zero size) and the console
            // gets no warning per missing poster.
            const QByteArray bytes = reply->readAll();
            if (!wholeBodyArrived(reply, bytes.size()))
                return finish({}, {});
            auto future = QtConcurrent::run(decode, bytes, requestedSize);
            future.then(this, [=, this](const QImage& image) {
                if (image.isNull())
                    return finish({}, {});
                DecodedImageCache::instance().insert(key, image);
                finish(image, {});
            });
        });
    }

private:
    QImage m_image;
    QString m_error;
    bool m_cancelled = false;
};

} // namespace

NetworkImageProvider::NetworkImageProvider() : m_network(new QNetworkAccessManager())
{
    auto* disk = new QNetworkDiskCache(m_network);
    disk->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                            "/images");
    disk->setMaximumCacheSize(256LL * 1024 * 1024);
    m_network->setCache(disk);
}

QQuickImageResponse* NetworkImageProvider::requestImageResponse(const QString& id,
                                                                const QSize& requestedSize)
{
    // The response, its download and its reply all belong to the GUI thread,
    // where the network manager lives; the view accepts it from any thread.
    auto* response = new NetworkImageResponse();
    response->moveToThread(m_network->thread());
    const QString key =
        QStringLiteral("%1@%2x%3").arg(id).arg(requestedSize.width()).arg(requestedSize.height());
    if (auto cached = DecodedImageCache::instance().find(key)) {
        QMetaObject::invokeMethod(
            response, [response, image = *cached] { response->finish(image, {}); },
            Qt::QueuedConnection);
        return response;
    }
    const QUrl url(QUrl::fromPercentEncoding(id.toUtf8()));
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        QMetaObject::invokeMethod(
            response, [response] { response->finish({}, QStringLiteral("not a web address")); },
            Qt::QueuedConnection);
        return response;
    }
    QMetaObject::invokeMethod(
        m_network, [=, network = m_network] { response->start(network, url, key, requestedSize); });
    return response;
}

} // namespace velmora
