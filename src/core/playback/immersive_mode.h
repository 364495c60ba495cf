#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace velmora {

// Full screen for the players. Each player screen enters when it opens and
// leaves when it closes; the window returns to how it was when the last one
// leaves. The return waits for the event loop, so a player replaced by the
// next one (the next episode) never drops out of full screen in between.
class ImmersiveMode : public QObject
{
    Q_OBJECT

public:
    static ImmersiveMode* instance();

    void enter(QWindow* window);
    void leave(QWindow* window);
    bool isImmersive(QWindow* window) const;

private:
    ImmersiveMode() = default;
    void restoreIfUnused(QWindow* window);

    struct State
    {
        int users = 0;
        QWindow::Visibility before = QWindow::Windowed;
    };
    QHash<QWindow*, State> m_windows;
};

} // namespace velmora
