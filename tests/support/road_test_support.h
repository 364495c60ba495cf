#pragma once

#include "peers_fixture.h"
#include "qml_test_support.h"

#include <QList>
#include <QPoint>
#include <QQmlApplicationEngine>
#include <QString>
#include <QTemporaryDir>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace velmora {
class LiveTvScreen;
}

// Helpers of the tests that drive the whole application in a real window.
namespace velmora::test {

// Starts the whole application in `engine` and waits until its window is
// shown and has the keys; null when it does not come.
QQuickWindow* startAndShow(QQmlApplicationEngine& engine);

// Waits until a window the test made is shown and has the keys.
bool showAndActivate(QQuickWindow* window);

// Every item under `root`, depth first: `root`, then each child's whole branch.
QList<QQuickItem*> allItems(QQuickItem* root);

// Whether the item named `name` is there and seen: visible, not faded out.
bool shown(QObject* root, const char* name);

// The middle of `item` in the window, where a tap lands on it.
QPoint middleOf(QQuickItem* item);

// The program as on a machine where it never ran: no store, no saved
// logins, no caches. Before anything reads them.
void startFromNothing();

// Saves the window's picture among the test artefacts.
void saveShot(QQuickWindow* window, const char* name);

// The objectName of the focused item, or of its nearest named parent.
QString focusedName(QQuickWindow* window);

// Whether the focused item is `name` or lies within it.
bool focusWithin(QQuickWindow* window, const QString& name);

// Waits until the focused item's name is `name`.
bool focusReaches(QQuickWindow* window, const QString& name, int ms = 8000);

// Waits until the router is at `location`.
bool at(const QString& location, int ms = 5000);

// Key presses for each character of `text` (Latin-1 only).
void typeText(QQuickWindow* window, const QString& text);

// Holds `key` down for `ms` as X11 delivers a hold: a flagged release and
// press every 40 ms, and now and then a pair not flagged as repeats. The key
// stays down: releaseKey() lets it go.
void holdKey(QQuickWindow* window, int key, int ms = 1600);
void releaseKey(QQuickWindow* window, int key);

// Types the demo account on the sign-in page and waits for live TV; false
// when it does not come.
bool signInToDemo(QQuickWindow* window);

// Live TV's screen once its categories are there and its guide shows more
// than `rows` rows; null when that does not come.
LiveTvScreen* liveTvWithRows(QQuickWindow* window, int rows);

// The whole application in a real window, pointed at the stand-in peers
// (their backend, a fresh index folder), collecting Qt's warnings.
class AppWindow
{
public:
    explicit AppWindow(RunningPeers& peers);
    // Starts the application: the window, or null when it did not show.
    QQuickWindow* start();
    // Starts the application and signs in to the demo account: the window,
    // or null when either did not happen.
    QQuickWindow* signIn();
    QStringList warnings() const { return m_warnings.warnings(); }

private:
    QTemporaryDir m_indexFolder;
    WarningCollector m_warnings;
    QQmlApplicationEngine m_engine;
};

} // namespace velmora::test
