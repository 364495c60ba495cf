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
    return RUN_ALL_TESTS();
}
