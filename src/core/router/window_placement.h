#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The main window comes back where the user left it: its size and place,
// maximised, or filling the screen (F11). Kept in "window.json" in the data
// folder. A place on a screen that is gone, or a first start, centres the
// window on the primary screen. A player's full screen is not the user's
// choice and is not kept.
class WindowPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static WindowPlacement* instance();
    static WindowPlacement* create(QQmlEngine*, QJSEngine*);

    // Places the window as it was kept in `file` and shows it; from then on
    // its changes are kept there.
    void attach(QWindow* window, const QString& file);
    // F11: fills the screen, or comes back to the window it was.
    Q_INVOKABLE void toggleFullScreen();

    // Written at once rather than a moment after the last change.
    void save();

private:
    WindowPlacement() = default;
    void restore();
    void keepGeometry();
    void keepVisibility(QWindow::Visibility visibility);

    QPointer<QWindow> m_window;
    QString m_file;
    QRect m_normal;
    bool m_maximized = false;
    bool m_fullScreen = false;
    // Set while this object changes the window, so the change is not taken
    // for one the user or a player made.
    bool m_changing = false;
    QTimer m_saveSoon;
};

} // namespace velmora
