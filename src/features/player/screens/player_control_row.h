#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The overlay's top bar as a remote reaches it: the controls shown, in
// order, and the one the focus ring is on (none while the keys drive the
// picture). Moving stops at the ends; a control that goes away takes the
// focus to its neighbour.
class PlayerControlRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by PlayerScreen")

    Q_PROPERTY(velmora::PlayerControlRow::Control focused READ focused NOTIFY focusedChanged)
    Q_PROPERTY(bool active READ active NOTIFY focusedChanged)

public:
    enum class Control { None, Back, Subtitles, Audio, Aspect, Sleep, Speed, Mute };
    Q_ENUM(Control)

    using QObject::QObject;

    // The controls the bar shows now, left to right.
    void setShown(QList<Control> controls);
    const QList<Control>& shown() const { return m_shown; }

    Control focused() const { return m_focused; }
    bool active() const { return m_focused != Control::None; }
    // Into the row at its first control after Back.
    void enter();
    void leave() { setFocused(Control::None); }
    void move(int step);

signals:
    void focusedChanged();

private:
    void setFocused(Control control);

    QList<Control> m_shown;
    Control m_focused = Control::None;
};

} // namespace velmora
