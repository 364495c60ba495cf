#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

namespace velmora {

// Ticks just past every minute of the clock, for what shows "now": a clock,
// a now-line, the programme on now. It is its screen's clock too, which
// tests can set.
class MinuteTicker : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit MinuteTicker(QObject* parent = nullptr);
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }
    void start();
    void stop() { m_timer.stop(); }
    bool running() const { return m_timer.isActive(); }

signals:
    void ticked();

private:
    void arm();

    Clock m_clock;
    QTimer m_timer;
};

} // namespace velmora
