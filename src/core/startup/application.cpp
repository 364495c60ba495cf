#include "application.h"

#include "core/images/decoded_image_cache.h"
#include "core/images/network_image_provider.h"
#include "core/router/app_router.h"
#include "core/services/service_locator.h"
#include "core/theme/app_theme.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <clocale>

namespace velmora {

void prepareToolkit()
{
    // The video engine renders through OpenGL; Qt Quick must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void configureApplication(QGuiApplication& app)
{
    app.setApplicationName(QStringLiteral("VelmoraTV"));
    app.setApplicationDisplayName(QStringLiteral("Velmora TV"));
    app.setApplicationVersion(QStringLiteral("1.7.7"));
    // The video engine parses numbers with the C locale; Qt resets it on start.
    std::setlocale(LC_NUMERIC, "C");
    if (!AppTheme::installFonts()) qWarning("Velmora TV: some bundled fonts could not be loaded");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    DecodedImageCache::instance().setLimits(kImageCacheCount, kImageCacheBytes);
}

void configureEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

QCoro::Task<> startApplication(QQmlApplicationEngine& engine)
{
    co_await setupServiceLocator();
    configureEngine(engine);
    engine.addImageProvider(QStringLiteral("net"), new NetworkImageProvider());
    AppRouter::instance()->start();
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/core/router/VelmoraTV.qml")));
}

} // namespace velmora
