#include "core/router/app_router.h"
#include "support/qml_test_support.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

QString routeOf(const QQuickItem* item);

// The view shows exactly the router's current page, nested shells included.
class PageStackViewWindow : public ::testing::Test
{
protected:
    AppRouter router{[] { return true; }};
    QQmlEngine engine;
    std::unique_ptr<QObject> window;
    QQuickItem* view = nullptr;

    void SetUp() override
    {
        window = test::createQml(engine, R"(
            import QtQuick
            import Velmora
            Window {
                width: 800; height: 600; visible: true
                PageStackView { objectName: "view"; anchors.fill: parent; focus: true }
            })");
        ASSERT_TRUE(window);
        view = qobject_cast<QQuickItem*>(test::findNamed(window.get(), "view"));
        ASSERT_NE(view, nullptr);
        view->setProperty("pages", QVariant::fromValue(router.pages()));
    }

    // The route names of the pages that are actually visible (the shell
    // around in-shell pages left out).
    QStringList visibleRoutes()
    {
        QStringList shown;
        collect(view, shown);
        return shown;
    }

    static void collect(QQuickItem* item, QStringList& shown)
    {
        if (!item->isVisible())
            return;
        if (const QString route = routeOf(item); !route.isEmpty() && route != u"shell")
            shown.append(route);
        for (QQuickItem* child : item->childItems())
            collect(child, shown);
    }
};

// The route a page shows: every page the stack makes is given its name.
QString routeOf(const QQuickItem* item)
{
    const QVariant route = item->property("routeName");
    return route.isValid() && item->property("covered").isValid() ? route.toString() : QString();
}

TEST_F(PageStackViewWindow, ShowsOnlyTheTopPage)
{
    router.go("/settings");
    EXPECT_EQ(visibleRoutes(), QStringList{"/settings"});
    router.push("/epg");
    EXPECT_EQ(visibleRoutes(), QStringList{"/epg"});
    router.push("/playlist-settings");
    EXPECT_EQ(visibleRoutes(), QStringList{"/playlist-settings"});
    router.back();
    EXPECT_EQ(visibleRoutes(), QStringList{"/epg"});
    router.go("/profiles");
    EXPECT_EQ(visibleRoutes(), QStringList{"/profiles"});
}

// Every page the router keeps, with whether it is told it is covered, by route name.
QMap<QString, bool> coveredPages(QQuickItem* item)
{
    QMap<QString, bool> pages;
    if (const QString route = routeOf(item); !route.isEmpty() && route != u"shell")
        pages.insert(route, item->property("covered").toBool());
    for (QQuickItem* child : item->childItems())
        pages.insert(coveredPages(child));
    return pages;
}

// Whether each page's screen was told so too: the screen rests, not only
// the view.
QMap<QString, bool> coveredScreens(QQuickItem* item)
{
    QMap<QString, bool> screens;
    if (const QString route = routeOf(item); !route.isEmpty() && route != u"shell")
        if (auto* screen = item->property("screen").value<QObject*>())
            screens.insert(route, screen->property("covered").toBool());
    for (QQuickItem* child : item->childItems())
        screens.insert(coveredScreens(child));
    return screens;
}

TEST_F(PageStackViewWindow, PagesUnderAnotherAreCovered)
{
    router.go("/settings");
    router.push("/epg");
    EXPECT_EQ(coveredPages(view), (QMap<QString, bool>{{"/settings", true}, {"/epg", false}}));
    // A page pushed over the whole shell covers the shell's pages too.
    router.push("/playlist-settings");
    EXPECT_EQ(
        coveredPages(view),
        (QMap<QString, bool>{{"/settings", true}, {"/epg", true}, {"/playlist-settings", false}}));
    EXPECT_EQ(coveredScreens(view), coveredPages(view));
    router.back();
    EXPECT_EQ(coveredPages(view), (QMap<QString, bool>{{"/settings", true}, {"/epg", false}}));
    EXPECT_EQ(coveredScreens(view), coveredPages(view));
    router.back();
    EXPECT_EQ(coveredPages(view), (QMap<QString, bool>{{"/settings", false}}));
    EXPECT_EQ(coveredScreens(view), coveredPages(view));
}

TEST_F(PageStackViewWindow, UnknownPathShowsNotFoundWithAWayBack)
{
    router.go("/live");
    router.push("/nowhere");
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    quickWindow->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quickWindow));
    auto* button = qobject_cast<QQuickItem*>(test::findNamed(view, "backButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->hasActiveFocus()) << "the way back must be reachable by keyboard";
}

} // namespace
