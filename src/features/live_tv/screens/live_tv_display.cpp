// What the live TV view draws: rows, programme blocks, the ruler and the
// detail panel, computed from the screen's state.
#include "live_tv_screen.h"

#include "core/services/local_store.h"

namespace velmora {

namespace {

// Whole minutes from `from` to `to`, as the guide counts them.
qint64 wholeMinutes(const QDateTime& from, const QDateTime& to)
{
    return from.secsTo(to) / 60;
}

} // namespace

QString LiveTvScreen::clockText(const QTime& time)
{
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString LiveTvScreen::dateLabel(const QDateTime& time)
{
    static const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = time.date();
    return QStringLiteral("%1, %2 %3, %4")
        .arg(QString::fromLatin1(days[date.dayOfWeek() - 1]),
             QString::fromLatin1(months[date.month() - 1]), QString::number(date.day()),
             clockText(time.time()));
}

QList<LiveTvScreen::Block> LiveTvScreen::blocksFor(const QList<EpgEntry>& programmes,
                                                   const QDateTime& windowStart,
                                                   double pixelsPerMinute)
{
    const QDateTime windowEnd = windowStart.addSecs(7200);
    QList<Block> blocks;
    for (qsizetype i = 0; i < programmes.size(); ++i) {
        const EpgEntry& programme = programmes[i];
        if (!(programme.stop > windowStart && programme.start < windowEnd))
            continue;
        const qint64 left = programme.start < windowStart ? 0 : wholeMinutes(windowStart, programme.start);
        const qint64 right = programme.stop > windowEnd ? 120 : wholeMinutes(windowStart, programme.stop);
        blocks.append(Block{int(i), left * pixelsPerMinute,
                            std::max(0.0, (right - left) * pixelsPerMinute - 2)});
    }
    return blocks;
}

QVariantMap LiveTvScreen::row(int index) const
{
    if (index < 0 || index >= m_channels.size())
        return {};
    const Channel& channel = m_channels[index];
    return {{QStringLiteral("number"), index + 1},
            {QStringLiteral("id"), channel.id},
            {QStringLiteral("name"), channel.name},
            {QStringLiteral("logo"), channel.logoUrl.value_or(QString())},
            {QStringLiteral("favorite"), store()->isFavorite(channel.id)},
            {QStringLiteral("locked"), store()->isChannelLocked(channel.id)},
            {QStringLiteral("archive"), channel.tvArchive},
            {QStringLiteral("loading"), !m_guideByChannel.contains(channel.id)},
            {QStringLiteral("empty"), progsFor(channel).isEmpty()},
            {QStringLiteral("focused"), index == m_focusedIndex && !m_sidebarOpen}};
}

QVariantList LiveTvScreen::rowBlocks(int index, double pixelsPerMinute) const
{
    if (index < 0 || index >= m_channels.size())
        return {};
    const Channel& channel = m_channels[index];
    const QList<EpgEntry> programmes = progsFor(channel);
    const int focusedProgramme = index == m_focusedIndex ? m_programIndex : -1;
    const QDateTime current = now();
    QVariantList list;
    for (const Block& block : blocksFor(programmes, m_windowStart, pixelsPerMinute)) {
        const EpgEntry& programme = programmes[block.index];
        list.append(QVariantMap{
            {QStringLiteral("index"), block.index},
            {QStringLiteral("x"), block.x},
            {QStringLiteral("width"), block.width},
            {QStringLiteral("title"), programme.title},
            {QStringLiteral("focused"), block.index == focusedProgramme && !m_sidebarOpen},
            {QStringLiteral("past"), programme.stop < current},
            {QStringLiteral("catchup"), channel.tvArchive && programme.stop < current}});
    }
    return list;
}

void LiveTvScreen::rowShown(int index)
{
    if (index >= 0 && index < m_channels.size())
        ensureEpg(m_channels[index]);
}

double LiveTvScreen::nowMinutes() const
{
    return double(wholeMinutes(m_windowStart, now()));
}

QStringList LiveTvScreen::rulerLabels() const
{
    QStringList labels;
    for (int minutes = 0; minutes <= 120; minutes += 30)
        labels.append(clockText(m_windowStart.addSecs(minutes * 60).time()));
    return labels;
}

QString LiveTvScreen::nowLabel() const
{
    return dateLabel(now());
}

QVariantMap LiveTvScreen::detail() const
{
    const std::optional<Channel> channel = focusedChannel();
    const std::optional<EpgEntry> programme = focusedProgram();
    QVariantMap map;
    map.insert(QStringLiteral("title"), programme ? programme->title
                                        : channel ? channel->name
                                                  : QStringLiteral("—"));
    map.insert(QStringLiteral("hasProgramme"), programme.has_value());
    map.insert(QStringLiteral("hasChannel"), channel.has_value());
    if (programme) {
        map.insert(QStringLiteral("times"), clockText(programme->start.time()) + QStringLiteral(" — ")
                                                + clockText(programme->stop.time()));
        map.insert(QStringLiteral("progress"), programme->progress(now()));
        const qint64 left = std::clamp<qint64>(wholeMinutes(now(), programme->stop), 0, 9999);
        map.insert(QStringLiteral("minutesLeft"), QString::number(left) + QStringLiteral(" min left"));
    }
    if (m_selectedCategory >= 0 && m_selectedCategory < m_categories.size())
        map.insert(QStringLiteral("category"), m_categories[m_selectedCategory].name);
    map.insert(QStringLiteral("description"),
               programme && !programme->description.isEmpty()
                   ? programme->description
                   : QStringLiteral("No programme information available."));
    return map;
}

void LiveTvScreen::tapRow(int index)
{
    if (index < 0 || index >= m_channels.size())
        return;
    m_sidebarOpen = false;
    focusRow(index, false);
    openPreview(m_channels[index], true);
}

void LiveTvScreen::doubleTapRow(int index)
{
    if (index < 0 || index >= m_channels.size())
        return;
    m_sidebarOpen = false;
    focusRow(index, false);
    enterFullscreen(m_channels[index]);
}

void LiveTvScreen::tapProgramme(int rowIndex, int programmeIndex)
{
    if (rowIndex < 0 || rowIndex >= m_channels.size())
        return;
    m_sidebarOpen = false;
    m_focusedIndex = rowIndex;
    m_programIndex = programmeIndex;
    emit changed();
    const Channel channel = m_channels[rowIndex];
    const QList<EpgEntry> programmes = progsFor(channel);
    if (programmeIndex < 0 || programmeIndex >= programmes.size())
        return;
    const EpgEntry programme = programmes[programmeIndex];
    const QDateTime at = now();
    if (channel.tvArchive && programme.stop < at)
        playCatchup(channel, programme);
    else if (programme.start > at)
        offerReminder(channel, programme);
}

} // namespace velmora
