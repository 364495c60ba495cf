#include "app/application.h"
#include "core/services/app_settings.h"
#include "core/services/secret_store.h"
#include "support/own_service_name.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {

// Tests that open no window run side by side (see tests/CMakeLists.txt). A
// window there would take the keyboard from a window test running beside it:
// such a test must be named as a window test instead.
class NoWindowsHere : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QWindow*>(watched))
            ADD_FAILURE() << "This test opens a window: its suite's name must end in "
                             "\"Window\" or \"Road\", so that it runs alone.";
        return false;
    }
};

// A home of the process's own for a test that runs beside others: its
// files, caches and keyring entries never meet theirs.
void useOwnHome(const QTemporaryDir& home)
{
    const QByteArray root = home.path().toLocal8Bit();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("APPDATA", root + "/appdata");
}

} // namespace

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    const bool besideOthers = qEnvironmentVariableIsSet("VELMORA_TEST_BESIDE_OTHERS");
    QTemporaryDir ownHome;
    if (besideOthers)
        useOwnHome(ownHome);
    velmora::prepareToolkit();
    QGuiApplication app(argc, argv);
    velmora::configureApplication(app);
    NoWindowsHere noWindows;
    if (besideOthers) {
        app.installEventFilter(&noWindows);
        velmora::SecretStore::instance()->setServiceName(velmora::test::ownServiceName("run"));
    }
    // Every test starts on the sign-in page unless it tries the automatic
    // sign-in itself.
    velmora::AppSettings::current().signedOut = true;
    return RUN_ALL_TESTS();
}
