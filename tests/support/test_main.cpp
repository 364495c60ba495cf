#include "core/services/app_settings.h"
#include "core/startup/application.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    velmora::prepareToolkit();
    QGuiApplication app(argc, argv);
    velmora::configureApplication(app);
    // The window tests share one home, where earlier tests saved logins: each
    // starts on the sign-in page unless it tries the automatic sign-in itself.
    velmora::AppSettings::current().signedOut = true;
    return RUN_ALL_TESTS();
}
