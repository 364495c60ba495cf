#pragma once

#include "core/services/epg_entry.h"
#include "core/theme/guide_metrics.h"
#include "epg_rows_model.h"
#include "shared/minute_ticker.h"
#include "shared/screens/screen.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmora {

class IptvService;

// "/epg": every live channel the product's backend knows for the user, with
// a six-hour time bar from the current whole hour and a row of programmes
// per channel. Rows the guide knows show its programmes; the others show
// "Now Playing" and "Scheduled Program" cells. The cells and the time bar
// follow the clock while the page shows.
class EpgScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelsChanged)
    Q_PROPERTY(QStringList timeLabels READ timeLabels NOTIFY windowChanged)
    Q_PROPERTY(velmora::EpgRowsModel* rows READ rows CONSTANT)

public:
    static constexpr int kPlaceholderCells = guide::kPageHalfHours / 2;

    explicit EpgScreen(QObject* parent = nullptr);
    // Tests set the time.
    void setClock(MinuteTicker::Clock clock) { m_minutes.setClock(std::move(clock)); }

    Q_INVOKABLE void open() { load(); }
    QCoro::Task<> load();

    bool loading() const { return m_loading; }
    int channelCount() const { return int(m_rows.rows().size()); }
    QStringList timeLabels() const;
    EpgRowsModel* rows() { return &m_rows; }

    // Plays the row's channel.
    Q_INVOKABLE void play(int row);

    // The first label: `now` cut down to its whole hour.
    static QDateTime windowStart(const QDateTime& now);
    // "20:00", or "8:00 PM" on the 12-hour clock.
    static QString clock(const QTime& time, bool twentyFour);
    // The cells of a row: its programmes placed on the time bar from
    // `start`, or the placeholders when there are none in the window.
    static QVariantList cellsFor(const std::optional<QList<EpgEntry>>& programmes,
                                 const QDateTime& start, const QDateTime& now, bool twentyFour);

signals:
    void loadingChanged();
    void channelsChanged();
    // The time window the cells cover, and its labels.
    void windowChanged();

protected:
    void watchServices() override;

private:
    void fillCells();
    QDateTime now() const { return m_minutes.now(); }
    bool twentyFour() const;

    EpgRowsModel m_rows;
    bool m_loading = true;
    MinuteTicker m_minutes;
};

} // namespace velmora
