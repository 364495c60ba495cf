/*
 * Drives the whole application in a real window: it empties stored state, starts the program,
 * sends keys and waits for conditions. AppWindow's constructor prepares the folders and points the
 * service singletons at the test peers, so it has to run before start(); signIn() then goes
 * through start() and the sign-in form. The waits keep events running and report a timeout as
 * false or null, so callers must check what they get.
 */
#include "road_test_support.h"

#include "app/application.h"
#include "await.h"
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/data_folder.h"
#include "core/services/dns_service.h"
#include "core/services/xtream_service.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "qml_test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest/QTest>

namespace velmora::test {

QList<QQuickItem*> allItems(QQuickItem* root)
{
    QList<QQuickItem*> items{root};
    for (QQuickItem* child : root->childItems())
        items.append(allItems(child));
    return items;
}

bool shown(QObject* root, const char* name)
{
    auto* item = qobject_cast<QQuickItem*>(findNamed(root, QString::fromLatin1(name)));
    // isVisible() already takes hidden parents into account, while opacity() is the item's own
    // value. An item in the middle of a fade counts as shown once it is past half.
    return item && item->isVisible() && item->opacity() > 0.5;
}

QPoint middleOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void startFromNothing()
{
    QDir(dataFolder()).removeRecursively();
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
}

QQuickWindow* startAndShow(QQmlApplicationEngine& engine)
{
    await(startApplication(engine));
    // Read only after the start-up task has ended. A first root that is not a window becomes null
    // in the cast, and showAndActivate() turns null down.
    if (engine.rootObjects().isEmpty())
        return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    return showAndActivate(window) ? window : nullptr;
}

bool showAndActivate(QQuickWindow* window)
{
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    // Activation is only a request, which the window system may grant later, hence the second
    // wait.
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

void saveShot(QQuickWindow* window, const char* name)
{
    QDir().mkpath(VELMORA_ARTIFACTS_DIR);
    window->grabWindow().save(QStringLiteral(VELMORA_ARTIFACTS_DIR "/") + name);
}

QString focusedName(QQuickWindow* window)
{
    for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            return item->objectName();
    // Empty in two cases: nothing has the focus, or no item up to the root has a name.
    return {};
}

bool focusWithin(QQuickWindow* window, const QString& name)
{
    for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
        if (item->objectName() == name)
            return true;
    return false;
}

bool focusReaches(QQuickWindow* window, const QString& name, int ms)
{
    return QTest::qWaitFor([&] { return focusedName(window) == name; }, ms);
}

bool at(const QString& location, int ms)
{
    return QTest::qWaitFor([&] { return AppRouter::instance()->location() == location; }, ms);
}

void typeText(QQuickWindow* window, const QString& text)
{
    // toLatin1() gives 0 for a character outside Latin-1, so such text cannot be typed this way.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

LiveTvScreen* liveTvWithRows(QQuickWindow* window, int rows)
{
    // Looked up once and not waited for, so the window must already be on live TV. The row count
    // is a strict bound: for 10 rows, 11 channels are needed.
    auto* screen = qobject_cast<LiveTvScreen*>(findNamed(window, "liveTvScreen"));
    const bool ready =
        screen &&
        QTest::qWaitFor([&] { return !screen->loading() && screen->channelCount() > rows; }, 30000);
    return ready ? screen : nullptr;
}

bool signInToDemo(QQuickWindow* window)
{
    if (!QTest::qWaitFor([&] { return findNamed(window, "serverCombo"); }, 5000))
        return false;
    // Lets queued focus changes run first, as they could otherwise move the focus away in the
    // middle of typing.
    settle(100);
    // Saved logins of earlier tests may hold the first focus: the form is used.
    QMetaObject::invokeMethod(findNamed(window, "username"), "forceActiveFocus");
    typeText(window, "demo");
    // Relies on the form's tab order leading from the user name to the password.
    QTest::keyClick(window, Qt::Key_Tab);
    typeText(window, "demo");
    QTest::keyClick(window, Qt::Key_Return);
    return at("/live", 15000);
}

namespace {

void sendKey(QQuickWindow* window, QEvent::Type type, int key, bool repeat)
{
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QGuiApplication::sendEvent(window, &event);
}

} // namespace

void holdKey(QQuickWindow* window, int key, int ms)
{
    sendKey(window, QEvent::KeyPress, key, false);
    // The default 1600 ms make 40 rounds; rounds 4, 9, 14 and so on up to 39, eight in all, send
    // the unflagged pair. A hold shorter than 40 ms sends just the first press.
    for (int i = 0; i < ms / 40; ++i) {
        QTest::qWait(40);
        if (i % 5 == 4) {
            sendKey(window, QEvent::KeyRelease, key, false);
            sendKey(window, QEvent::KeyPress, key, false);
        } else {
            // Qt reads each X11 repeat as a release and a press, both flagged.
            sendKey(window, QEvent::KeyRelease, key, true);
            sendKey(window, QEvent::KeyPress, key, true);
        }
    }
}

void releaseKey(QQuickWindow* window, int key)
{
    sendKey(window, QEvent::KeyRelease, key, false);
}

AppWindow::AppWindow(RunningPeers& peers)
{
    // The engine member exists by now but has loaded nothing, so the folders are still emptied
    // before the application reads them.
    startFromNothing();
    XtreamService::instance()->setIndexFolder(m_indexFolder.path());
    ApiClient::instance()->setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
    DnsService::instance()->clear();
}

QQuickWindow* AppWindow::start()
{
    return startAndShow(m_engine);
}

QQuickWindow* AppWindow::signIn()
{
    QQuickWindow* window = start();
    return window && signInToDemo(window) ? window : nullptr;
}

} // namespace velmora::test
