#include "core/router/app_router.h"
#include "core/services/local_store.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::middleOf;
using test::saveShot;
using test::shown;

namespace {

QQuickItem* named(QQuickWindow* window, const QString& name)
{
    return qobject_cast<QQuickItem*>(test::findNamed(window, name));
}

// A programme of the guide drawn now that ended on a channel with catch-up.
QQuickItem* anEndedRecording(QQuickWindow* window)
{
    for (QQuickItem* item : test::allItems(window->contentItem())) {
        const QVariantMap data = item->property("modelData").toMap();
        if (item->isVisible() && data.value("catchup").toBool() && item->width() > 30 &&
            item->mapToScene(QPointF(0, 0)).x() > 0)
            return item;
    }
    return nullptr;
}

// Live TV signed in, with more than three rows of its first category shown.
class LiveTvMouseRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = app.signIn();
        ASSERT_NE(window, nullptr);
        screen = test::liveTvWithRows(window, 3);
        ASSERT_NE(screen, nullptr);
        test::settle(500);
    }

    test::RunningPeers peers;
    test::AppWindow app{peers};
    QQuickWindow* window = nullptr;
    LiveTvScreen* screen = nullptr;
};

} // namespace

// Live TV by the pointer alone: the categories come back by a button, the
// right button opens the channel menu, whose entries take their click whole,
// and the ruler's arrows go back in time to an ended programme, which a
// click plays from catch-up.
TEST_F(LiveTvMouseRoad, TheGuideByThePointerAlone)
{

    // A click on a row closes the categories; the ruler's button opens them.
    QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(named(window, "guideRow1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sidebarOpen(); }, 3000));
    EXPECT_EQ(screen->focusedIndex(), 1);
    ASSERT_TRUE(shown(window, "openCategories"));
    QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(named(window, "openCategories")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->sidebarOpen(); }, 3000));
    QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(named(window, "guideRow1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sidebarOpen(); }, 3000));
    test::settle(300);

    // The right button on row 2 opens its menu; "Add to Favorites" toggles
    // the favourite and the row beneath the click keeps out of it.
    QQuickItem* row = named(window, "guideRow2");
    const QString channel = screen->channels()[2].id;
    const bool wasFavorite = LocalStore::instance()->isFavorite(channel);
    QTest::mouseClick(window, Qt::RightButton, {}, middleOf(row) + QPoint(-200, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "channelMenu"); }, 3000));
    EXPECT_EQ(screen->channelMenu().value("channelId"), channel);
    test::settle(300);
    saveShot(window, "live-tv-menu-by-mouse.png");
    QTest::mouseClick(window, Qt::LeftButton, {},
                      middleOf(named(window, "channelMenuEntry_favorite")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return LocalStore::instance()->isFavorite(channel) != wasFavorite; }, 3000));
    test::settle(300);
    EXPECT_EQ(screen->focusedIndex(), 1) << "the click stayed on the menu";
    EXPECT_FALSE(shown(window, "channelMenu"));

    // Back in time by the ruler's arrow, to an ended programme with catch-up.
    QQuickItem* recording = nullptr;
    for (int i = 0; i < 8 && !recording; ++i) {
        QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(named(window, "earlier")));
        test::settle(300);
        recording = anEndedRecording(window);
    }
    ASSERT_NE(recording, nullptr) << "a channel with catch-up in the first rows";
    saveShot(window, "live-tv-earlier-by-mouse.png");
    QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(recording));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 5000));
    EXPECT_TRUE(AppRouter::instance()->location().contains("type=catchup"))
        << AppRouter::instance()->location().toStdString();
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

// Full screen by the pointer: a double click opens it; once the caption has
// faded, moving the pointer brings it back with its Back button, which leaves.
// A pointer resting where the double click left it brings nothing.
TEST_F(LiveTvMouseRoad, FullScreenShowsBackWhenThePointerMoves)
{

    const QPoint onRow = middleOf(named(window, "guideRow1")) + QPoint(-200, 0);
    QTest::mouseDClick(window, Qt::LeftButton, {}, onRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->fullscreen(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(window, "fullscreenBack"); }, 6000))
        << "the caption fades with the pointer at rest";
    QTest::mouseMove(window, onRow);
    test::settle(300);
    EXPECT_FALSE(shown(window, "fullscreenBack")) << "an unmoved pointer brings nothing";

    QTest::mouseMove(window, onRow + QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "fullscreenBack"); }, 2000));
    saveShot(window, "live-tv-fullscreen-pointer.png");
    QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(named(window, "fullscreenBack")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->fullscreen(); }, 3000));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
