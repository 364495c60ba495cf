#include "core/startup/application.h"
#include "support/qml_test_support.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Every QML file of the module must load and build without a single warning.
TEST(QmlFiles, EveryFileLoadsWithoutWarnings)
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/Velmora"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    ASSERT_GE(files.size(), 10);

    for (const QString& file : files) {
        test::WarningCollector warnings;
        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << file.toStdString() << ": " << component.errorString().toStdString();
        test::settle(50);
        object.reset();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << file.toStdString() << ":\n"
                                                   << warnings.warnings().join('\n').toStdString();
    }
}

} // namespace
