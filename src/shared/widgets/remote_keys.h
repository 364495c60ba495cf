#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Which keys are a remote's OK and Back, the same on every screen and in
// every dialog: a keyboard's Return, Enter and Space and a remote's Select
// are OK; Escape and a remote's Back are Back, and so is Backspace where no
// text is being edited.
class RemoteKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static bool isOk(int key);
    static bool isBack(int key, bool editingText = false);

    // For the views: RemoteKeys.ok(event.key), RemoteKeys.back(event.key).
    Q_INVOKABLE bool ok(int key) const { return isOk(key); }
    Q_INVOKABLE bool back(int key) const { return isBack(key); }
};

} // namespace velmora
