/*
 * Builds QML objects from inline source for tests, finds items in them by name, and records Qt's
 * warnings. The warnings go through a process-wide message handler into a list guarded by a mutex,
 * and each new collector empties that list. Objects are built synchronously, so a test calls
 * settle() when it needs queued events to run.
 */
#include "qml_test_support.h"

#include "app/application.h"
#include "app/screen_factory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <cctype>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {
QMutex g_mutex;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

// Qt calls this on whichever thread logs, hence the lock. The message is passed on after the lock
// is released, so the earlier handler does not run under it.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        QMutexLocker lock(&g_mutex);
        g_warnings.append(message);
    }
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

// One collector may live at a time: a second would store collect() as its own previous handler,
// and forwarding would then call itself without end.
WarningCollector::WarningCollector()
{
    QMutexLocker lock(&g_mutex);
    g_warnings.clear();
    g_previous = qInstallMessageHandler(collect);
}

WarningCollector::~WarningCollector()
{
    qInstallMessageHandler(g_previous);
}

QStringList WarningCollector::warnings() const
{
    QMutexLocker lock(&g_mutex);
    return g_warnings;
}

std::unique_ptr<QObject> createQml(QQmlEngine& engine, const QByteArray& source)
{
    configureEngine(engine);
    QQmlComponent component(&engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

std::unique_ptr<QObject> createQmlWithScreen(QQmlEngine& engine, const QByteArray& source,
                                             const QString& screenClass, const QVariantMap& args)
{
    QObject* screen = makeScreen(screenClass, args);
    EXPECT_NE(screen, nullptr) << screenClass.toStdString();
    // The bindings in the source are evaluated during creation, so the name must be known to the
    // context first.
    engine.rootContext()->setContextProperty(QStringLiteral("routeScreen"), screen);
    std::unique_ptr<QObject> object = createQml(engine, source);
    // A child made last goes after the view, which closes it as it goes.
    if (object)
        screen->setParent(object.get());
    else
        delete screen;
    return object;
}

// Depth first, and the first match wins: the object itself, its visual children, its QObject
// children, then its screen.
QObject* findNamed(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = findNamed(child, name))
                return found;
        }
    }
    for (QObject* child : root->children()) {
        if (QObject* found = findNamed(child, name))
            return found;
    }
    // A page's screen is the router's, not a child of the page's view.
    if (qobject_cast<QQuickItem*>(root))
        if (auto* screen = root->property("screen").value<QObject*>(); screen && screen != root)
            if (QObject* found = findNamed(screen, name))
                return found;
    return nullptr;
}

// The index keeps names unique when texts differ just in punctuation: 3 and "a-b" give "3_a_b".
std::string caseName(size_t index, const char* text)
{
    std::string name = std::to_string(index) + "_";
    for (const char* c = text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

void settle(int ms)
{
    // With 0 or less the loop ends before it handles a single event.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace velmora::test
