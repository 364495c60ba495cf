/*
 * Builds the TV guide page: load fetches the channels once and makes a row of each, then fillCells
 * lays out their programmes against the current hour. The layout is redone on each minute tick and
 * whenever the guide changes state, without fetching the channels again. Times are worked out from
 * now() on each pass, so the window moves on by itself when the hour turns.
 */
#include "epg_screen.h"

#include "core/router/route_table.h"
#include "core/services/epg_guide.h"
#include "core/services/iptv_service.h"
#include "core/services/local_store.h"
#include "shared/clock_text.h"
#include "shared/programme_places.h"

#include <QPointer>

namespace velmora {

namespace {

QVariantMap cell(const QString& title, const QString& detail, qint64 x, qint64 width, bool now)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("x"), x},
            {QStringLiteral("width"), width},
            {QStringLiteral("now"), now}};
}

} // namespace

EpgScreen::EpgScreen(QObject* parent) : Screen(parent)
{
    connect(&m_minutes, &MinuteTicker::ticked, this, &EpgScreen::fillCells);
    watchServices();
}

void EpgScreen::watchServices()
{
    // A guide that arrives (or is reloaded) while the page shows fills it.
    watch(connect(m_services.guide, &EpgGuide::stateChanged, this, &EpgScreen::fillCells));
}

// Rounds down to the full hour: at 14:47 the window starts at 14:00, so the labels read 14:00,
// 14:30, 15:00 and so on.
QDateTime EpgScreen::windowStart(const QDateTime& now)
{
    QDateTime start = now;
    start.setTime(QTime(now.time().hour(), 0));
    return start;
}

QString EpgScreen::clock(const QTime& time, bool twentyFour)
{
    return clockText(time, twentyFour);
}

bool EpgScreen::twentyFour() const
{
    return m_services.store->prefs()->epg24h();
}

QStringList EpgScreen::timeLabels() const
{
    const QDateTime start = windowStart(now());
    QStringList labels;
    for (int i = 0; i < guide::kPageHalfHours; ++i)
        labels.append(clock(start.addSecs(i * 30 * 60).time(), twentyFour()));
    return labels;
}

// Positions come from minutes after start, scaled so that 30 minutes take kPageHalfHourWidth
// pixels. No guide, an empty one and one with nothing placed in the window all end in the
// placeholder cells.
QVariantList EpgScreen::cellsFor(const std::optional<QList<EpgEntry>>& programmes,
                                 const QDateTime& start, const QDateTime& now, bool twentyFour)
{
    const double pixelsPerMinute = guide::kPageHalfHourWidth / 30.0;
    const QList<EpgEntry> list = programmes.value_or(QList<EpgEntry>());
    QVariantList cells;
    for (const ProgrammePlace& place : placeProgrammes(list, start, guide::kPageWindowMinutes)) {
        const EpgEntry& programme = list[place.index];
        const QString times = clock(programme.start.time(), twentyFour) + QStringLiteral(" – ") +
                              clock(programme.stop.time(), twentyFour);
        // The stop time is exclusive: at 15:00 a programme from 14:00 to 15:00 is over and the one
        // starting at 15:00 is marked, never both.
        cells.append(cell(programme.title, times, qRound64(place.x(pixelsPerMinute)),
                          qRound64(place.width(pixelsPerMinute, 0)),
                          programme.start <= now && now < programme.stop));
    }
    if (!cells.isEmpty())
        return cells;
    // Each placeholder is an hour wide, laid end to end from the window's start; only the first is
    // marked as now.
    const int width = 2 * guide::kPageHalfHourWidth;
    for (int i = 0; i < kPlaceholderCells; ++i)
        cells.append(
            cell(i == 0 ? QStringLiteral("Now Playing") : QStringLiteral("Scheduled Program"),
                 QStringLiteral("Program details"), i * width, width, i == 0));
    return cells;
}

QCoro::Task<> EpgScreen::load()
{
    // The screen can be destroyed while the request is awaited, so rows are gathered in a local
    // list and no member is touched until self has been checked.
    QPointer<EpgScreen> self(this);
    QList<EpgRow> rows;
    try {
        QCoro::Task<LiveTvData> asking = m_services.iptv->getLiveTvData();
        const LiveTvData data = co_await std::move(asking);
        for (const auto& [categoryId, channels] : data.channelsByCategory)
            for (const Channel& channel : channels)
                rows.append({channel, {}});
    } catch (const std::exception&) {
        rows.clear(); // no message: the header says 0 channels
    }
    if (!self)
        co_return;
    m_loading = false;
    // Rows go in before fillCells, which makes its cells by walking them.
    m_rows.setRows(std::move(rows));
    fillCells();
    m_minutes.start();
    emit loadingChanged();
    emit channelsChanged();
}

void EpgScreen::fillCells()
{
    // One instant serves every row, so all channels share the same window and the same idea of
    // what is on now.
    const QDateTime at = now();
    const QDateTime start = windowStart(at);
    QList<QVariantList> cells;
    for (const EpgRow& row : m_rows.rows())
        cells.append(
            cellsFor(m_services.guide->forChannel(row.channel.epgChannelId, at, std::nullopt,
                                                  row.channel.guideShiftMinutes),
                     start, at, twentyFour()));
    m_rows.setCells(cells);
    emit windowChanged();
}

void EpgScreen::play(int row)
{
    if (row < 0 || row >= m_rows.rows().size())
        return;
    const Channel& channel = m_rows.rows()[row].channel;
    PlayerArgs args;
    args.url = channel.streamUrl;
    args.title = channel.name;
    args.type = PlaybackKind::Live;
    m_services.navigator.push(args.toLocation());
}

} // namespace velmora
