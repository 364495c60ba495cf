/*
 * Takes the program from its command line to the event loop, where either option step can end it
 * with an exit code before the QML engine exists.
 */
#include "app/application.h"
#include "demo_peers.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

int main(int argc, char* argv[])
{
    if (const auto exitCode = velmora::answerInformationalOptions(argc, argv))
        return *exitCode;
    velmora::prepareToolkit();
    QGuiApplication app(argc, argv);
    velmora::configureApplication(app);
    if (const auto exitCode = velmora::applySettings(app.arguments(), velmora::startDemoPeers))
        return *exitCode;

    QQmlApplicationEngine engine;
    // Queued, so a failure signalled before app.exec() is handled once the loop runs; a direct
    // exit() before then would do nothing.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    auto startUp = velmora::startApplication(engine);
    return app.exec();
}
