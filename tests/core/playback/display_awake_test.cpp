#include "core/playback/display_awake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A desktop's screen saver on the test's session bus. Other tests run beside
// this one on the same bus and may show video meanwhile: only the calls of
// this process count.
class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        if (fromThisProcess())
            calls.append("Inhibit " + application + " / " + reason);
        return 42;
    }
    void UnInhibit(uint cookie)
    {
        if (fromThisProcess())
            calls.append("UnInhibit " + QString::number(cookie));
    }

private:
    bool fromThisProcess() const
    {
        return message().service() == QDBusConnection::sessionBus().baseService();
    }
};

TEST(DisplayAwake, OneInhibitionWhileAnyVideoIsShown)
{
    // A second connection, so the calls really travel over the bus.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "saver");
    ASSERT_TRUE(bus.isConnected()) << "the tests run inside a private session bus";
    FakeScreenSaver saver;
    ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                   QDBusConnection::ExportAllSlots));

    DisplayAwake* awake = DisplayAwake::instance();
    awake->hold();
    awake->hold(); // a second video: no second request
    EXPECT_TRUE(QTest::qWaitFor([&] { return awake->inhibited(); }, 3000));
    awake->release();
    QTest::qWait(100);
    EXPECT_TRUE(awake->inhibited()) << "one video still shows";
    awake->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() == 2; }, 3000));
    EXPECT_EQ(saver.calls, QStringList({"Inhibit Velmora TV / Playing video", "UnInhibit 42"}));
    EXPECT_FALSE(awake->inhibited());
    awake->release(); // more releases than holds change nothing
    EXPECT_EQ(awake->holders(), 0);

    bus.unregisterObject("/org/freedesktop/ScreenSaver");
    bus.unregisterService("org.freedesktop.ScreenSaver");
    QDBusConnection::disconnectFromBus("saver");
}

} // namespace

#include "display_awake_test.moc"
