#include "network_image_provider.h"

#include "core/net/http_client.h"
#include "decoded_image_cache.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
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

// The picture scaled to cover `box`, its middle cut out and its corners
// rounded by `radius` pixels. A view that draws it needs no mask of its own:
// masking each poster in the scene costs an offscreen pass per poster, which
// a screen of rows cannot afford while it scrolls. A picture too small to
// cover the box gives a smaller one of the same shape: the view stretches it,
// and memory holds only the pixels the picture has.
QImage cover(QImageReader& reader, const QSize& box, int radius)
{
    // Sideways pictures (by their EXIF mark) are turned after the scaling.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (const QSize full = reader.size(); full.isValid() && !turned) {
        if (const QSize covering = full.scaled(box, Qt::KeepAspectRatioByExpanding);
            covering.width() < full.width())
            reader.setScaledSize(covering);
    }
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    const qreal shrink = std::min(
        {1.0, qreal(picture.width()) / box.width(), qreal(picture.height()) / box.height()});
    const QSize target(std::max(1, qRound(box.width() * shrink)),
                       std::max(1, qRound(box.height() * shrink)));
    if (const QSize covering = picture.size().scaled(target, Qt::KeepAspectRatioByExpanding);
        covering != picture.size())
        picture = picture.scaled(covering, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture = picture.copy(QRect(
        QPoint((picture.width() - target.width()) / 2, (picture.height() - target.height()) / 2),
        target));
    const qreal corner = radius * shrink;
    if (corner <= 0)
        return picture;
    QImage rounded(target, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(picture);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), corner, corner);
    return rounded;
}

QImage decode(const QByteArray& bytes, const QSize& requestedSize, int coverRadius)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The header's size first: a few bytes can claim a picture that takes
    // gigabytes to decode, whatever size it is then scaled to.
    if (!NetworkImageProvider::plausibleSize(reader.size()))
        return {};
    reader.setAllocationLimit(NetworkImageProvider::kMaxDecodeMegabytes);
    reader.setAutoTransform(true);
    if (coverRadius >= 0)
        return cover(reader, requestedSize, coverRadius);
    if (const QSize size = decodeSize(reader.size(), requestedSize); size.isValid())
        reader.setScaledSize(size);
    return reader.read();
}

// What an id asks for: "<percent-encoded URL>", or "cover/<radius>/<URL>" for
// a picture cut to the asked box with rounded corners (coverRadius is -1
// otherwise, and when the box is not given whole).
struct ImageRequest
{
    QUrl url;
    int coverRadius = -1;
};

ImageRequest parseId(const QString& id, const QSize& requestedSize)
{
    static const QString coverPrefix = QStringLiteral("cover/");
    QStringView encoded = id;
    int radius = -1;
    if (id.startsWith(coverPrefix)) {
        const qsizetype slash = id.indexOf(u'/', coverPrefix.size());
        bool ok = false;
        radius =
            slash < 0
                ? -1
                : QStringView(id).mid(coverPrefix.size(), slash - coverPrefix.size()).toInt(&ok);
        if (!ok || radius < 0)
            return {};
        encoded = QStringView(id).mid(slash + 1);
        if (requestedSize.width() <= 0 || requestedSize.height() <= 0)
            radius = -1;
    }
    return {QUrl(QUrl::fromPercentEncoding(encoded.toUtf8())), radius};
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

    void start(QNetworkAccessManager* network, const ImageRequest& asked, const QString& key,
               const QSize& requestedSize)
    {
        QNetworkRequest request(asked.url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        request.setTransferTimeout(
            int(std::chrono::milliseconds(NetworkImageProvider::kSilenceTimeout).count()));
        QNetworkReply* reply = network->get(request);
        // A picture that never ends, or arrives a byte at a time, is given up.
        const auto tooLarge = std::make_shared<bool>(false);
        connect(reply, &QNetworkReply::downloadProgress, this,
                [reply, tooLarge](qint64 received, qint64 total) {
                    if (received > NetworkImageProvider::kMaxDownloadBytes ||
                        total > NetworkImageProvider::kMaxDownloadBytes) {
                        *tooLarge = true;
                        reply->abort();
                    }
                });
        QTimer::singleShot(NetworkImageProvider::kDownloadTimeout, reply, &QNetworkReply::abort);
        connect(reply, &QNetworkReply::finished, this, [=, this] {
            reply->deleteLater();
            if (m_cancelled)
                return finish({}, QStringLiteral("cancelled"));
            if (*tooLarge || reply->error() != QNetworkReply::NoError)
                return finish({}, {});
            // A picture that is missing or broken is ordinary for a provider:
            // it ends as no picture rather than an error, so the view shows
            // its placeholder (it checks for a zero size) and the console
            // gets no warning per missing poster.
            const QByteArray bytes = reply->readAll();
            if (!wholeBodyArrived(reply, bytes.size()))
                return finish({}, {});
            auto future = QtConcurrent::run(decode, bytes, requestedSize, asked.coverRadius);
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

bool NetworkImageProvider::plausibleSize(const QSize& size)
{
    return size.isValid() && size.width() > 0 && size.height() > 0 && size.width() <= kMaxSide &&
           size.height() <= kMaxSide && qint64(size.width()) * size.height() <= kMaxPixels;
}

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
    const ImageRequest asked = parseId(id, requestedSize);
    const QUrl& url = asked.url;
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        QMetaObject::invokeMethod(
            response, [response] { response->finish({}, QStringLiteral("not a web address")); },
            Qt::QueuedConnection);
        return response;
    }
    QMetaObject::invokeMethod(m_network, [=, network = m_network] {
        response->start(network, asked, key, requestedSize);
    });
    return response;
}

} // namespace velmora
