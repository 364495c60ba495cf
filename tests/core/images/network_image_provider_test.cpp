#include "core/images/network_image_provider.h"
#include "faults.h"
#include "support/peers_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A logo of the stand-in server, fetched and decoded at the size a row asks
// for; an address that answers 404 gives no picture and no error, so that the
// view shows its placeholder without a warning.
TEST(NetworkImageProvider, FetchesAndDecodesAtTheAskedSize)
{
    test::RunningPeers peers;
    NetworkImageProvider provider;
    const auto fetch = [&](const std::string& path, QSize size, const QString& prefix = {}) {
        const QString url = QString::fromStdString(peers->baseUrl() + path);
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(
            prefix + QString::fromUtf8(QUrl::toPercentEncoding(url)), size));
        QSignalSpy done(response.get(), &QQuickImageResponse::finished);
        EXPECT_TRUE(done.wait(5000)) << path;
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        return std::pair{response->errorString(), texture ? texture->image() : QImage()};
    };
    const struct
    {
        QSize asked, decoded;
    } sizes[] = {
        {{96, 96}, {96, 96}},     {{96, 0}, {96, 96}}, // a view that sets only sourceSize.width
        {{0, 64}, {64, 64}},      {{0, 0}, {128, 128}},
        {{400, 400}, {128, 128}}, // never larger than the picture
        {{-1, -1}, {128, 128}},
    };
    for (const auto& [asked, decoded] : sizes) {
        const auto [error, image] = fetch("/images/logo/1001.png", asked);
        EXPECT_EQ(error, "") << asked.width() << "x" << asked.height();
        EXPECT_EQ(image.size(), decoded) << asked.width() << "x" << asked.height();
    }
    const auto [missing, none] = fetch("/images/missing.jpg", QSize(96, 96));
    EXPECT_EQ(missing, "");
    EXPECT_TRUE(none.isNull());

    // A rounded poster box: the square logo cut to a 60 × 90 box (scaled up
    // to cover it), its corners clear and its middle opaque.
    const auto [coverError, poster] = fetch("/images/logo/1001.png", QSize(60, 90), "cover/12/");
    EXPECT_EQ(coverError, "");
    ASSERT_EQ(poster.size(), QSize(60, 90));
    EXPECT_EQ(qAlpha(poster.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(poster.pixel(59, 89)), 0);
    EXPECT_EQ(qAlpha(poster.pixel(30, 45)), 255);
    EXPECT_EQ(qAlpha(poster.pixel(0, 45)), 255);
    // Never larger than the picture: the 128 × 128 logo in a 400 × 600 box
    // comes as the largest box of that shape it fills.
    EXPECT_EQ(fetch("/images/logo/1001.png", QSize(400, 600), "cover/12/").second.size(),
              QSize(85, 128));
    // Without a whole box to cut to, the picture comes as it is asked.
    EXPECT_EQ(fetch("/images/logo/1001.png", QSize(96, 0), "cover/12/").second.size(),
              QSize(96, 96));
    // A radius that is not a number makes no address.
    EXPECT_EQ(fetch("/images/logo/1001.png", QSize(60, 90), "cover/x/").first, "not a web address");
}

// Pictures are outside input: one that never ends, or whose few bytes claim
// 30000 × 30000 pixels, gives no picture (the view's placeholder) without
// taking the memory it asks for.
TEST(NetworkImageProvider, HostilePicturesGiveNoPicture)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&out, "JPEG"));
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    for (int at : {5, 7}) { // height, then width: 30000 each
        jpeg[frame + at] = char(30000 >> 8);
        jpeg[frame + at + 1] = char(30000 & 0xFF);
    }

    test::RunningPeers peers;
    peers->faults().setAnswer("/images/huge.jpg", 200, jpeg.toStdString());
    peers->faults().set("/images/endless.png", "endless");
    NetworkImageProvider provider;
    for (const char* path : {"/images/huge.jpg", "/images/endless.png"}) {
        const QString url = QString::fromStdString(peers->baseUrl() + path);
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(
            QString::fromUtf8(QUrl::toPercentEncoding(url)), QSize(200, 300)));
        QSignalSpy done(response.get(), &QQuickImageResponse::finished);
        ASSERT_TRUE(done.wait(20000)) << path;
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        EXPECT_TRUE(!texture || texture->image().isNull()) << path;
        EXPECT_EQ(response->errorString(), "") << path;
    }

    const struct
    {
        QSize size;
        bool decoded;
    } sizes[] = {
        {{2000, 3000}, true},  {{3840, 2160}, true},    {{10000, 4000}, true}, {{10001, 10}, false},
        {{7000, 7000}, false}, {{30000, 30000}, false}, {{0, 10}, false},      {{}, false}};
    for (const auto& [size, decoded] : sizes)
        EXPECT_EQ(NetworkImageProvider::plausibleSize(size), decoded)
            << size.width() << "x" << size.height();
}

} // namespace
