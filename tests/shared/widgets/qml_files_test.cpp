/*
 * Loads each QML file found under the module's resource path in an engine of its own, and fails on
 * a load error or on any Qt warning. Before a file is built, its starting properties are gathered
 * from two sources: a table keyed by file name, for components that need values their list or page
 * would give them, and the route table, for views that need a screen. Both go into one map that is
 * handed over at creation, because required properties must be set by then.
 */
#include "app/application.h"
#include "app/screen_factory.h"
#include "core/router/route_table.h"
#include "features/movies/screens/vod_home_screen.h"
#include "features/search/screens/on_tv_model.h"
#include "shared/programme_places.h"
#include "shared/widgets/library_actions.h"
#include "support/qml_test_support.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// What a list gives its delegates, for the delegates loaded on their own.
QVariantMap requiredProperties(const QString& file)
{
    // The leading slash makes this a match on the whole file name: a file called
    // "WideGuideRow.qml" would not take these values.
    if (file.endsWith(u"/GuideRow.qml"))
        return {{"index", 0},
                {"number", 1},
                {"name", "News"},
                {"logo", QString()},
                {"favorite", false},
                {"locked", false},
                {"archive", true},
                {"focused", true},
                {"guideLoading", false},
                {"programmes",
                 QVariantList{QVariantMap{{"index", 0},
                                          {"place", QVariant::fromValue(ProgrammePlace{0, 0, 30})},
                                          {"title", "News"},
                                          {"focused", true},
                                          {"past", false},
                                          {"catchup", false}}}}};
    if (file.endsWith(u"/EpisodeTile.qml"))
        return {{"index", 0},         {"number", 3},       {"title", "Pilot"},
                {"still", QString()}, {"duration", "42m"}, {"plot", "A start."},
                {"resumeHere", true}};
    if (file.endsWith(u"/MultiviewCell.qml"))
        return {{"index", 0},     {"engine", QVariant::fromValue<QObject*>(nullptr)},
                {"name", "News"}, {"kind", "empty"},
                {"active", true}, {"focused", true}};
    if (file.endsWith(u"/SettingsTile.qml"))
        return {{"index", 0},       {"section", "Playback"}, {"iconName", "speed"},
                {"title", "Speed"}, {"subtitle", "1.0x"},    {"danger", false},
                {"first", true},    {"last", false}};
    if (file.endsWith(u"/EpgRowView.qml"))
        return {{"index", 0},
                {"name", "News"},
                {"cells", QVariantList{QVariantMap{{"title", "Now Playing"},
                                                   {"detail", "Program details"},
                                                   {"x", 0},
                                                   {"width", 320},
                                                   {"now", true}}}}};
    if (file.endsWith(u"/PosterCard.qml"))
        return {{"title", "Amélie"}, {"poster", QString()}, {"isSeries", false}};
    if (file.endsWith(u"/CategoryHomePage.qml")) {
        // The map carries only a bare pointer, so the object is static: it has to outlive this
        // call and the QML object built from the map.
        static VodHomeScreen home; // not signed in: it opens with no rows
        return {{"screen", QVariant::fromValue<QObject*>(&home)}};
    }
    if (file.endsWith(u"/CollectionPicker.qml")) {
        static LibraryActions actions;
        return {{"choices", QVariant::fromValue<QObject*>(actions.collections())}};
    }
    if (file.endsWith(u"/OnTvStrip.qml")) {
        static OnTvModel hits;
        return {{"model", QVariant::fromValue<QObject*>(&hits)}};
    }
    if (file.endsWith(u"/PickerSection.qml"))
        return {{"section", "News"}};
    if (file.endsWith(u"/LibraryTile.qml"))
        return {{"index", 0},
                {"name", "Dune"},
                {"image", QString()},
                {"detail", "BBC One · Mon 4 Jan, 20:05 · 30 min"},
                {"recordingNow", true}};
    if (file.endsWith(u"/PlaylistFileChooser.qml"))
        return {{"startFolder", QUrl::fromLocalFile(QDir::tempPath())}};
    // A file without an entry starts with no values. A component that gains a required property
    // needs an entry above, or this test fails on it.
    return {};
}

// The screen the router would hand to a route's view; null for other files.
std::unique_ptr<QObject> routeScreenFor(const QString& file)
{
    // The view is compared behind the resource prefix, so "Foo.qml" matches ":/Velmora/Foo.qml"
    // and nothing deeper. The first match wins, its screen is made with no arguments, and the
    // caller owns it.
    for (const RouteDef& route : routeTable())
        if (!route.view.isEmpty() && file == QStringLiteral(":/Velmora/") + route.view)
            return std::unique_ptr<QObject>(makeScreen(route.screenClass, {}));
    return nullptr;
}

// Every QML file of the module must load and build without a single warning.
TEST(QmlFilesWindow, EveryFileLoadsWithoutWarnings)
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/Velmora"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    // Guards against a loop over nothing: if the resources were not linked in, the list would be
    // empty and the test would pass without loading a file.
    ASSERT_GE(files.size(), 10);

    for (const QString& file : files) {
        // Made before the engine, so that warnings from configuring it and from compiling the file
        // are caught. A new collector each round ties the messages to one file.
        test::WarningCollector warnings;
        QQmlEngine engine;
        configureEngine(engine);
        // The listing gives ":/Velmora/X.qml"; with "qrc" in front it becomes a URL the engine can
        // load.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
        if (!component.isReady()) { // Qt crashes when asked to build it
            ADD_FAILURE() << file.toStdString() << ": " << component.errorString().toStdString();
            continue;
        }
        // Owned here, while the object below gets a bare pointer. The object is reset before the
        // round ends, so the screen outlives it.
        const std::unique_ptr<QObject> screen = routeScreenFor(file);
        QVariantMap properties = requiredProperties(file);
        if (screen)
            properties.insert(QStringLiteral("screen"), QVariant::fromValue(screen.get()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        EXPECT_TRUE(object) << file.toStdString() << ": " << component.errorString().toStdString();
        test::settle(50);
        // Destroyed before the check, so that warnings given during teardown count too.
        object.reset();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << file.toStdString() << ":\n"
                                                   << warnings.warnings().join('\n').toStdString();
    }
}

} // namespace
