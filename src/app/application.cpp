#include "application.h"

#include "app/screen_factory.h"
#include "core/diagnostics/frame_log.h"
#include "core/images/decoded_image_cache.h"
#include "core/images/network_image_provider.h"
#include "core/playback/stream_ledger.h"
#include "core/router/app_router.h"
#include "core/router/window_placement.h"
#include "core/services/api_client.h"
#include "core/services/app_settings.h"
#include "core/services/auth_service.h"
#include "core/services/data_folder.h"
#include "core/services/local_store.h"
#include "core/services/recording_service.h"
#include "core/services/service_locator.h"
#include "core/services/xtream_session.h"
#include "core/theme/app_theme.h"
#include "core/version.h"
#include "shared/services/held_keys.h"
#include "shared/services/notices.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <clocale>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>

namespace velmora {

namespace {

// The video engine starts new threads for every stream it opens, and glibc
// gives threads malloc arenas of their own: what one stream's threads freed
// stayed in their arenas while the next stream's threads filled others, so
// changing channel every half minute grew the program by some 10 MiB a time.
// With two arenas freed memory is used again and changing channel costs
// nothing after the first. A MALLOC_ARENA_MAX set by the user wins.
void keepFreedMemoryInUse()
{
#if defined(__GLIBC__)
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace

void prepareToolkit()
{
    keepFreedMemoryInUse(); // before any thread starts
    // The video engine renders through OpenGL; Qt Quick must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void configureApplication(QGuiApplication& app)
{
    app.setApplicationName(QStringLiteral("VelmoraTV"));
    app.setApplicationDisplayName(QStringLiteral("Velmora TV"));
    app.setApplicationVersion(QString::fromLatin1(kAppVersion));
    // The desktop entry the window belongs to (its icon in the task bar).
    app.setDesktopFileName(QStringLiteral("tv.velmora.VelmoraTV"));
    // The VA-API library prints an info line to the console at every stream
    // opened; its errors still show. A user's own setting wins.
    if (!qEnvironmentVariableIsSet("LIBVA_MESSAGING_LEVEL"))
        qputenv("LIBVA_MESSAGING_LEVEL", "1");
    // The video engine parses numbers with the C locale; Qt resets it on start.
    std::setlocale(LC_NUMERIC, "C");
    if (!AppTheme::installFonts())
        qWarning("Velmora TV: some bundled fonts could not be loaded");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    DecodedImageCache::instance().setLimits(kImageCacheCount, kImageCacheBytes);
    AppRouter::setScreenMaker(&makeScreen);
}

std::optional<int> answerInformationalOptions(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h") {
            QCoreApplication app(argc, argv); // no display needed just to print
            app.setApplicationName(QStringLiteral("velmora-tv"));
            std::fputs(qPrintable(AppSettings::helpText()), stdout);
            return 0;
        }
        if (argument == "--version" || argument == "-v") {
            std::printf("Velmora TV %s\n", kAppVersion);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> applySettings(const QStringList& arguments, const DemoStarter& startDemo)
{
    auto parsed = AppSettings::parse(arguments, QProcessEnvironment::systemEnvironment());
    if (auto* message = std::get_if<QString>(&parsed)) {
        std::fprintf(stderr, "velmora-tv: %s\n", qPrintable(*message));
        return 2;
    }
    AppSettings& settings = AppSettings::current();
    settings = std::get<AppSettings>(parsed);
    if (settings.demo) {
        if (!startDemo) {
            std::fputs("velmora-tv: this build has no demo servers\n", stderr);
            return 2;
        }
        try {
            settings = startDemo(settings);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "velmora-tv: the demo servers could not start: %s\n",
                         error.what());
            return 1;
        }
    }
    if (!settings.backendUrl.isEmpty()) {
        if (const auto refused = ApiClient::refusedBaseUrl(settings.backendUrl)) {
            std::fprintf(stderr, "velmora-tv: %s\n", qPrintable(*refused));
            return 2;
        }
    }
    ApiClient::instance()->setBaseUrl(settings.backendUrl);
    return std::nullopt;
}

void configureEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

// Told over whatever screen is showing: sign-in and the account switch are
// where passwords are stored, and both leave their screen at once.
void tellWhatTheStoreCannotKeep(LocalStore* store, Notices* notices)
{
    QObject::connect(store, &LocalStore::secretNotKept, notices, [notices] {
        // A playlist's secret is its address (it carries the account).
        const QString what = XtreamSession::instance()->isPlaylist()
                                 ? QStringLiteral("This playlist's address")
                                 : QStringLiteral("Your password");
        notices->post(what + QStringLiteral(" could not be saved in this system's protected "
                                            "storage. It is kept until Velmora TV closes."),
                      std::chrono::seconds(8));
    });
    QObject::connect(store, &LocalStore::changesNotSaved, notices, [notices] {
        notices->post(QStringLiteral("Your changes could not be saved (is the disk full?). "
                                     "They are kept, and saving is tried again."),
                      std::chrono::seconds(8));
    });
}

// Recordings start and stop by themselves: what goes wrong is told over
// whatever shows, and the schedule is looked at again for each account.
void startRecordings(Notices* notices)
{
    StreamLedger::instance().setLimit([] { return XtreamSession::instance()->maxConnections; });
    RecordingService* recordings = RecordingService::instance();
    QObject::connect(
        recordings, &RecordingService::problem, notices,
        [notices](const QString& text) { notices->post(text, std::chrono::seconds(8)); });
    QObject::connect(AuthService::instance(), &AuthService::signInSettled, recordings,
                     &RecordingService::review);
    QObject::connect(AuthService::instance(), &AuthService::accountChanged, recordings,
                     &RecordingService::review);
    recordings->review();
}

QCoro::Task<> startApplication(QQmlApplicationEngine& engine)
{
    HeldKeys::instance(); // watches the keys from the first screen on
    tellWhatTheStoreCannotKeep(LocalStore::instance(), Notices::instance());
    co_await setupServiceLocator();
    startRecordings(Notices::instance());
    if (!AppSettings::current().signedOut)
        AuthService::instance()->allowAutomaticSignIn();
    configureEngine(engine);
    engine.addImageProvider(QStringLiteral("net"), new NetworkImageProvider());
    AppRouter::instance()->start();
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/core/router/VelmoraTV.qml")));
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window)
        WindowPlacement::instance()->attach(window, QDir(dataFolder()).filePath("window.json"));
    if (const QString& frameLog = AppSettings::current().frameLog; !frameLog.isEmpty()) {
        if (!window || !logFramesOf(window, frameLog))
            QCoreApplication::exit(2);
    }
}

} // namespace velmora
