#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/dns_service.h"
#include "core/services/xtream_service.h"
#include "features/player/screens/player_screen.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QAbstractItemModel>
#include <QPointer>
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

// The first row of the guide, as the screen orders it, whose channel keeps an
// archive and is not locked: an earlier run may have reordered or locked some.
int rowWithAnArchive(QObject* live)
{
    auto* rows = live->property("rows").value<QAbstractItemModel*>();
    const QHash<int, QByteArray> roles = rows->roleNames();
    const int archive = roles.key("archive", -1);
    const int locked = roles.key("locked", -1);
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        if (index.data(archive).toBool() && !index.data(locked).toBool())
            return row;
    }
    return -1;
}

// The guide block that has the remote's focus, if it is a recording.
QQuickItem* focusedRecording(QQuickWindow* window)
{
    for (QQuickItem* item : test::allItems(window->contentItem())) {
        const QVariantMap data = item->property("modelData").toMap();
        if (item->isVisible() && data.value("focused").toBool() && data.value("catchup").toBool())
            return item;
    }
    return nullptr;
}

PlayerScreen* findPlayer(QQuickWindow* window)
{
    for (QQuickItem* item : test::allItems(window->contentItem())) {
        if (auto* player = qobject_cast<PlayerScreen*>(item->property("screen").value<QObject*>()))
            return player;
    }
    return nullptr;
}

// The middle of the part of `item` that the window shows.
QPoint visibleMiddle(QQuickWindow* window, QQuickItem* item)
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                            .intersected(QRectF(0, 0, window->width(), window->height()));
    return rect.center().toPoint();
}

QQuickItem* named(QQuickWindow* window, const char* name)
{
    return qobject_cast<QQuickItem*>(test::findNamed(window, QString::fromLatin1(name)));
}

// A recording opened by a tap in the guide, then the player by keys and by
// mouse: the keys reach the player and never the guide under it, menus close
// on a choice and hold the overlay up, a slow drag seeks where it ends, the
// paused state shows with the overlay gone, and Back returns to the guide as
// it was left.
TEST(PlayerRoad, ARecordingOpenedByMouseIsDrivenByKeys)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    QQuickWindow* window = app.signIn();
    ASSERT_NE(window, nullptr);
    auto* live = test::findNamed(window, "liveTvScreen");
    ASSERT_NE(live, nullptr);
    // Earlier runs may have left another category chosen (Recent, Favorites):
    // the first of the provider's, after those two, is the one walked here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !live->property("loading").toBool(); }, 30000));
    constexpr int kFirstProviderCategory = 2;
    if (live->property("selectedCategory").toInt() != kFirstProviderCategory)
        QMetaObject::invokeMethod(live, "selectCategoryAt", Q_ARG(int, kFirstProviderCategory));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return live->property("channelCount").toInt() > 0 &&
                   !live->property("loading").toBool() &&
                   !live->property("channelsLoading").toBool();
        },
        30000));
    const int row = rowWithAnArchive(live);
    ASSERT_GE(row, 0) << "a channel with catch-up in the first category";
    test::settle(800);

    // The guide by keys: the row of a channel with an archive, then Left to
    // the programme that ended last.
    if (live->property("sidebarOpen").toBool())
        QTest::keyClick(window, Qt::Key_Right);
    // From wherever an earlier run left the focus.
    for (int i = 0; i < 50 && live->property("focusedIndex").toInt() != row; ++i)
        QTest::keyClick(window,
                        live->property("focusedIndex").toInt() < row ? Qt::Key_Down : Qt::Key_Up);
    QQuickItem* recording = nullptr;
    for (int i = 0; i < 4 && !recording; ++i) {
        QTest::keyClick(window, Qt::Key_Left);
        test::settle(500);
        recording = focusedRecording(window);
    }
    ASSERT_NE(recording, nullptr) << "an ended programme with catch-up has the focus";
    const int guideRow = live->property("focusedIndex").toInt();
    const int category = live->property("selectedCategory").toInt();

    // By mouse: a tap on it opens the player.
    QTest::mouseClick(window, Qt::LeftButton, {}, visibleMiddle(window, recording));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player"); }, 5000));
    PlayerScreen* player = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (player = findPlayer(window)) != nullptr; }, 3000));
    EXPECT_TRUE(player->buffering()) << "the spinner shows from the moment of opening";
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.5; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->duration() > 0; }, 5000));
    EXPECT_EQ(named(window, "streamKind")->property("text"), "Catch-up") << "not a VOD title";

    // The keys go to the player, with the guide under it untouched.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player->playing(); }, 3000)) << "Space pauses";
    for (const Qt::Key ok : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Return}) {
        const bool was = player->playing();
        QTest::keyClick(window, ok);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->playing() != was; }, 3000)) << ok;
    }
    const int volume = qRound(player->volume() * 100);
    QTest::keyClick(window, Qt::Key_Minus); // a keyboard's volume key
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return qRound(player->volume() * 100) == volume - 10; }, 3000));
    EXPECT_TRUE(shown(window, "volumeLevel")) << "the volume key shows the volume level";
    EXPECT_EQ(named(window, "volumeText")->property("text").toString(),
              QString::number(volume - 10) + "%");
    QTest::keyClick(window, Qt::Key_Plus);
    EXPECT_EQ(live->property("focusedIndex").toInt(), guideRow) << "the guide under it kept still";
    EXPECT_TRUE(AppRouter::instance()->location().startsWith("/player"));

    // Menus by mouse: a choice closes the menu, and an open menu holds the
    // overlay up past the time it would fade.
    const auto clickNamed = [&](const char* name) {
        QQuickItem* item = named(window, name);
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(item));
    };
    clickNamed("sleepButton");
    test::settle(5000);
    EXPECT_TRUE(player->controlsVisible()) << "an open menu keeps the overlay up";
    saveShot(window, "player-open-menu.png");
    QPointer<QQuickItem> fifteen;
    for (QQuickItem* item : test::allItems(window->contentItem())) {
        if (item->property("text").toString() == "15 min" && item->isVisible())
            fifteen = item;
    }
    ASSERT_NE(fifteen, nullptr) << "the sleep menu lists its times";
    QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(fifteen));
    EXPECT_EQ(player->sleepMinutes(), 15);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fifteen || !fifteen->isVisible(); }, 2000))
        << "the menu closed on the choice";

    QTest::mouseMove(window, middleOf(named(window, "muteButton")));
    test::settle(5000);
    EXPECT_TRUE(player->controlsVisible()) << "the pointer resting on a control holds the overlay";

    // A slow drag on the seek bar: the overlay stays up for all of it, and the
    // seek happens where the handle is let go.
    QQuickItem* bar = named(window, "seekBar");
    ASSERT_NE(bar, nullptr);
    const QPoint from = bar->mapToScene(QPointF(bar->width() * 0.1, bar->height() / 2)).toPoint();
    const QPoint to = bar->mapToScene(QPointF(bar->width() * 0.7, bar->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 30; ++step) {
        QTest::mouseMove(window, from + (to - from) * step / 30);
        QTest::qWait(200);
    }
    EXPECT_TRUE(player->controlsVisible()) << "six seconds of drag, the overlay still up";
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(player->position() - player->duration() * 0.7) < 3; }, 5000))
        << player->position() << " of " << player->duration();

    // The pointer resting on the controls holds the overlay up; off them, it fades.
    QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 4));

    // Paused, with the overlay gone: the picture says so.
    if (player->playing())
        QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->playing(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->controlsVisible(); }, 8000));
    test::settle(400);
    EXPECT_TRUE(shown(window, "pausedBadge"));
    saveShot(window, "player-paused.png");

    // Played to its end, OK plays the recording again from the start.
    QTest::keyClick(window, Qt::Key_Space);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->engine()->isCompleted(); }, 15000));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playing() && player->position() < 5; }, 5000))
        << player->position();

    // Back: the guide as it was left.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(at("/live"));
    EXPECT_EQ(live->property("focusedIndex").toInt(), guideRow);
    EXPECT_EQ(live->property("selectedCategory").toInt(), category);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join("\n").toStdString();
}

} // namespace
