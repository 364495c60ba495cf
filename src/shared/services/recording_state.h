#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

class RecordingService;

// What the window asks of the recordings before it closes: whether any
// runs (quitting asks first), and stopping them so their files close whole.
class RecordingState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // "“News” is recording." / "2 recordings are running."
    Q_PROPERTY(QString activeText READ activeText NOTIFY activeChanged)

public:
    explicit RecordingState(RecordingService* service, QObject* parent = nullptr);
    static RecordingState* create(QQmlEngine*, QJSEngine*);

    bool active() const;
    QString activeText() const;
    Q_INVOKABLE void stopAll();

signals:
    void activeChanged();

private:
    RecordingService* m_service;
};

} // namespace velmora
