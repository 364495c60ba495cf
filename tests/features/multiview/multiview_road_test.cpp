#include "core/playback/immersive_mode.h"
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/dns_service.h"
#include "core/services/xtream_service.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "features/multiview/screens/multiview_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::at;
using test::middleOf;
using test::saveShot;
using test::shown;

namespace {

// The pictures of the cells, in the grid's order.
QList<QQuickItem*> cellVideos(QQuickWindow* window)
{
    QList<QQuickItem*> videos;
    for (QQuickItem* item : test::allItems(window->contentItem()))
        if (item->objectName() == u"cellVideo" && item->isVisible())
            videos.append(item);
    return videos;
}

bool everyCellDraws(QQuickWindow* window, int cells)
{
    return QTest::qWaitFor(
        [&] {
            const QList<QQuickItem*> videos = cellVideos(window);
            return videos.size() == cells &&
                   std::all_of(videos.begin(), videos.end(), [](QQuickItem* video) {
                       return video->property("framesDrawn").toInt() > 5;
                   });
        },
        20000);
}

// Multiview opened from live TV's channel menu and driven by the remote,
// then by the mouse: every cell draws the stand-in's pictures, live TV's
// preview rests meanwhile, the layouts change by the top bar, a held OK
// gives a cell another channel, and Back returns to live TV playing again.
TEST(MultiviewRoad, FromTheChannelMenuByRemoteThenMouse)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    auto* live = qobject_cast<LiveTvScreen*>(test::findNamed(window, "liveTvScreen"));
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !live->loading() && live->channelCount() > 0; }, 30000));

    // Into the guide, and the channel menu by a held OK: its fourth entry.
    QTest::keyClick(window, Qt::Key_Right);
    test::settle(300);
    test::holdKey(window, Qt::Key_Return);
    test::releaseKey(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "channelMenu"); }, 3000));
    test::settle(300);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at("/multiview", 5000) ||
                AppRouter::instance()->location().startsWith("/multiview"))
        << AppRouter::instance()->location().toStdString();
    auto* screen = qobject_cast<MultiviewScreen*>(test::findNamed(window, "multiviewScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loading(); }, 10000));
    const int channels = std::min<int>(4, screen->channels().size());
    ASSERT_GE(channels, 2);
    ASSERT_TRUE(everyCellDraws(window, channels));
    EXPECT_EQ(live->previewChannelId(), std::nullopt) << "live TV's preview rests";
    EXPECT_TRUE(ImmersiveMode::instance()->isImmersive(window));
    test::settle(500);
    saveShot(window, "multiview-4.png");
    {
        auto* bar = qobject_cast<QQuickItem*>(test::findNamed(window, "multiviewBar"));
        ASSERT_NE(bar, nullptr);
        const QList<QQuickItem*> pictures = cellVideos(window);
        ASSERT_FALSE(pictures.isEmpty());
        EXPECT_GE(pictures.first()->mapToScene(QPointF(0, 0)).y(),
                  bar->mapToScene(QPointF(0, bar->height())).y())
            << "the bar covers no cell's picture";
    }

    // Up to the bar, right twice to "9", OK.
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(screen->focusedButton(), 2);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cellCount() == 9; }, 3000));
    ASSERT_TRUE(everyCellDraws(window, std::min<int>(9, screen->channels().size())));
    test::settle(500);
    saveShot(window, "multiview-9.png");

    // Down into the grid, right to the second cell: OK gives it the sound;
    // a held OK opens its picker, and the next channel down replaces it.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->activeCell() == 1; }, 10000));
    const QString before = screen->channels()[1].id;
    test::holdKey(window, Qt::Key_Return);
    test::releaseKey(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "channelPicker"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->pickerLoading(); }, 8000));
    test::settle(300);
    EXPECT_EQ(screen->pickerCell(), 1) << "the rest of the hold chose nothing";
    saveShot(window, "multiview-picker.png");
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(window, "channelPicker"); }, 10000));
    EXPECT_NE(screen->channels()[1].id, before);
    const QString picked = screen->channels()[1].id;

    // The mouse: a tap on the fifth cell gives it the sound; "4" on the bar.
    QList<QQuickItem*> videos = cellVideos(window);
    ASSERT_GE(videos.size(), 5);
    QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(videos[4]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->activeCell() == 4; }, 10000));
    auto* four = qobject_cast<QQuickItem*>(test::findNamed(window, "layout4"));
    ASSERT_NE(four, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(four));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cellCount() == 4; }, 10000));
    EXPECT_EQ(screen->activeCell(), 0);
    EXPECT_EQ(screen->channels()[1].id, picked) << "the channel picked for a cell stays there";

    // Back: live TV, its preview playing again.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/live", 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return live->previewChannelId().has_value(); }, 5000));
    EXPECT_FALSE(ImmersiveMode::instance()->isImmersive(window));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join("\n").toStdString();
}

} // namespace
