#include "core/images/network_image_provider.h"
#include "support/peers_fixture.h"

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
    const auto fetch = [&](const std::string& path, QSize size) {
        const QString url = QString::fromStdString(peers->baseUrl() + path);
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(QString::fromUtf8(QUrl::toPercentEncoding(url)), size));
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
}

} // namespace
