#pragma once

#include "shared/screens/screen.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <qcorotask.h>

namespace velmora {

// "/loading": applies the automatic updates that are due, fetches the live
// categories and moves on to live TV; on failure shows why, with "Retry".
class LoadingScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY errorTextChanged)

public:
    explicit LoadingScreen(QObject* parent = nullptr);

    // Tests shorten the pause before leaving and fix the clock.
    void setReadyPause(std::chrono::milliseconds pause) { m_readyPause = pause; }
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    Q_INVOKABLE void start(); // once, when the view is created
    Q_INVOKABLE void retry();
    // The view is going away: a pass still under way touches nothing more.
    Q_INVOKABLE void close() { m_closed = true; }

    QString statusText() const { return m_statusText; }
    double progress() const { return m_progress; }
    QString percentText() const;
    QString errorText() const { return m_errorText; }
    bool failed() const { return !m_errorText.isEmpty(); }

signals:
    void statusChanged();
    void progressChanged();  // and its percentage
    void errorTextChanged(); // and whether it failed
    void finished();         // then the screen goes on to "/live"

private:
    QCoro::Task<> preload();
    void show(const QString& status, double progress);

    QString m_statusText = QStringLiteral("Connecting to your server…");
    double m_progress = 0;
    QString m_errorText;
    bool m_started = false;
    bool m_closed = false;
    std::chrono::milliseconds m_readyPause{300};
    std::function<qint64()> m_clock;
};

} // namespace velmora
