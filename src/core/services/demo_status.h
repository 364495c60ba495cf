#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The demo's first start makes its media (about half a minute): the window
// shows at once and says so, and signing in waits for it.
class DemoStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool preparing READ preparing NOTIFY statusChanged)
    Q_PROPERTY(QString text READ text NOTIFY statusChanged)

public:
    static DemoStatus* instance();
    static DemoStatus* create(QQmlEngine*, QJSEngine*);

    bool preparing() const { return m_preparing; }
    // "Preparing the demo… 2 of 5", or why it could not be prepared.
    QString text() const { return m_text; }

    // From any thread: the work is told on the GUI thread.
    void tellProgress(int done, int total);
    void tellDone();
    void tellFailed(const QString& why);

signals:
    void statusChanged();

private:
    DemoStatus() = default;
    void set(bool preparing, QString text);

    bool m_preparing = false;
    QString m_text;
};

} // namespace velmora
