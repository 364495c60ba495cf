#include "core/images/network_image_provider.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

void sendKey(QObject* to, QEvent::Type type, bool autoRepeat)
{
    QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(to, &event);
}

// Posters are asked for once, and not while a held key passes them by: a
// box made during the hold gets its picture when the key is let go, and one
// made before keeps the picture it has. A rounded box shows the picture cut
// to its corners.
TEST(PosterImageWindow, WaitsForAHeldKeyToBeLetGo)
{
    test::RunningPeers peers;
    QQmlEngine engine;
    engine.addImageProvider(QStringLiteral("net"), new NetworkImageProvider());
    const QByteArray poster = QByteArray::fromStdString(peers->baseUrl() + "/images/logo/1001.png");
    auto root = test::createQml(engine, R"(
        import QtQuick
        import Velmora
        Window {
            width: 400; height: 300; visible: true
            color: "black"
            property string url
            property Component box: PosterImage { width: 150; height: 225; radius: 16; url: root.url }
            id: root
        })");
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    root->setProperty("url", QString::fromUtf8(poster));
    const auto make = [&](qreal x) {
        auto* component = root->property("box").value<QQmlComponent*>();
        auto* item = qobject_cast<QQuickItem*>(component->create(qmlContext(root.get())));
        item->setParentItem(window->contentItem());
        item->setX(x);
        return item;
    };
    const auto ready = [](QQuickItem* box) { return box->property("ready").toBool(); };

    QQuickItem* before = make(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready(before); }, 5000));

    const auto asked = [](QQuickItem* box) {
        return !test::findNamed(box, "picture")->property("source").toUrl().isEmpty();
    };
    sendKey(window, QEvent::KeyPress, true);
    QQuickItem* during = make(200);
    test::settle(100); // within the key's repeat
    EXPECT_FALSE(asked(during)) << "asked for while the key was held";
    EXPECT_TRUE(ready(before)) << "a picture already shown was dropped";

    sendKey(window, QEvent::KeyRelease, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready(during); }, 5000));

    // The corners show the window through; the middle is the picture.
    test::settle(300); // the fade-in
    const QImage frame = window->grabWindow();
    EXPECT_EQ(frame.pixelColor(200, 0), QColor(Qt::black));
    EXPECT_NE(frame.pixelColor(275, 112), QColor(Qt::black));
    EXPECT_NE(frame.pixelColor(200, 112), QColor(Qt::black));
}

} // namespace
