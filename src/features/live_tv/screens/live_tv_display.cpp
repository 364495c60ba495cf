// What the live TV view draws: rows, programme blocks, the ruler and the
// detail panel, computed from the screen's state.
#include "core/services/local_store.h"
#include "core/services/recording_service.h"
#include "core/theme/guide_metrics.h"
#include "live_tv_screen.h"
#include "shared/clock_text.h"
#include "shared/programme_places.h"

namespace velmora {

namespace {

// Whole minutes from `from` to `to`, as the guide counts them.
qint64 wholeMinutes(const QDateTime& from, const QDateTime& to)
{
    // Division drops the part minute towards zero: 119 seconds count as 1, and 30 seconds either
    // way count as 0.
    return from.secsTo(to) / 60;
}

} // namespace

bool LiveTvScreen::twentyFour() const
{
    return m_services.store->prefs()->epg24h();
}

QString LiveTvScreen::clockText(const QTime& time, bool twentyFour)
{
    // The namespace must be named here: a plain clockText would find this member first, and it
    // would call itself without end.
    return velmora::clockText(time, twentyFour);
}

QString LiveTvScreen::dateLabel(const QDateTime& time, bool twentyFour)
{
    static const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Qt numbers days 1 (Monday) to 7 and months 1 to 12, hence the minus one for both tables. The
    // time must be valid, since an invalid QDate answers 0 to both and would index before the
    // arrays.
    const QDate date = time.date();
    return QStringLiteral("%1, %2 %3, %4")
        .arg(QString::fromLatin1(days[date.dayOfWeek() - 1]),
             QString::fromLatin1(months[date.month() - 1]), QString::number(date.day()),
             clockText(time.time(), twentyFour));
}

// Picks one of three wordings: still to come, ended, or on now. A programme whose stop equals now
// already counts as ended, so the last branch is reached only with start <= now < stop.
QString LiveTvScreen::timingText(const EpgEntry& programme, const QDateTime& now, bool twentyFour)
{
    if (programme.start > now) {
        const qint64 minutes = (now.secsTo(programme.start) + 59) / 60; // "in 1 min", never "in 0"
        // The count is rounded up, so 61 seconds read "starts in 2 min". Exactly an hour still
        // reads "starts in 60 min"; one second more makes 61 and switches to the clock time.
        return minutes > 60
                   ? QStringLiteral("starts at ") + clockText(programme.start.time(), twentyFour)
                   : QStringLiteral("starts in %1 min").arg(minutes);
    }
    // The clock alone is enough for a programme that ended today; one that ended on another date
    // gets its day as well.
    if (programme.stop <= now)
        return programme.stop.date() == now.date()
                   ? QStringLiteral("ended at ") + clockText(programme.stop.time(), twentyFour)
                   : QStringLiteral("ended ") + dateLabel(programme.stop, twentyFour);
    // Rounded up like the start: 61 seconds left read "2 min left". With under a second to go
    // secsTo gives 0, and the max keeps that at 1.
    const qint64 left = std::max<qint64>(1, (now.secsTo(programme.stop) + 59) / 60);
    return QStringLiteral("%1 min left").arg(left);
}

QVariantList LiveTvScreen::programmeBlocks(int row) const
{
    if (row < 0 || row >= channels().size())
        return {};
    const Channel& channel = channels()[row];
    const QList<EpgEntry> programmes = programmesFor(channel);
    // On a row without focus, -1 matches no block, so none is drawn as focused.
    const int focusedProgramme = rowFocused(row) ? programmeIndexIn(programmes) : -1;
    // Read once, so that every block of the row is judged against the same moment.
    const QDateTime current = now();
    const bool recordingNow = isRecording(channel.id);
    QVariantList list;
    // place.index counts in the row's whole programme list, not among the blocks placed in the
    // window. tapProgramme looks its index up in that same list.
    for (const ProgrammePlace& place :
         placeProgrammes(programmes, m_windowStart, guide::kWindowMinutes)) {
        const EpgEntry& programme = programmes[place.index];
        list.append(
            QVariantMap{{QStringLiteral("index"), place.index},
                        {QStringLiteral("place"), QVariant::fromValue(place)},
                        {QStringLiteral("title"), programme.title},
                        {QStringLiteral("focused"), place.index == focusedProgramme},
                        {QStringLiteral("past"), programme.stop < current},
                        {QStringLiteral("catchup"), channel.tvArchive && programme.stop < current},
                        // Set to record, or being recorded now: a red dot before its title.
                        {QStringLiteral("recording"),
                         (recordingNow && programme.start <= current && current < programme.stop) ||
                             (programme.start > current &&
                              m_services.recordings->isScheduled(channel.id, programme.start))}});
    }
    return list;
}

void LiveTvScreen::rowShown(int index)
{
    // Asking again for a row costs little: ensureEpg returns at once when its guide is held,
    // queued or on its way.
    if (index >= 0 && index < channels().size())
        ensureEpg(channels()[index]);
}

double LiveTvScreen::nowMinutes() const
{
    // Counted from the window's left edge: with a window from 20:00, 20:47:50 gives 47. It is
    // negative when the window starts a minute or more ahead, and exceeds kWindowMinutes once the
    // window lies far enough back.
    return double(wholeMinutes(m_windowStart, now()));
}

QStringList LiveTvScreen::rulerLabels() const
{
    QStringList labels;
    // The end is included, so a window of 120 minutes would get five labels, at 0, 30, 60, 90 and
    // 120.
    for (int minutes = 0; minutes <= guide::kWindowMinutes; minutes += 30)
        labels.append(clockText(m_windowStart.addSecs(minutes * 60).time(), twentyFour()));
    return labels;
}

QString LiveTvScreen::nowLabel() const
{
    return dateLabel(now(), twentyFour());
}

QString LiveTvScreen::windowDayLabel() const
{
    const QDate today = now().date();
    const QDate shown = m_windowStart.date();
    // Only a window that starts on an earlier day is named; today and later days give an empty
    // string.
    if (shown >= today)
        return {};
    if (shown == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // Keeps the first two parts between the ", " separators and drops the clock, so it depends on
    // the format dateLabel builds.
    return dateLabel(m_windowStart).section(QStringLiteral(", "), 0, 1); // "Mon, Dec 14"
}

QVariantMap LiveTvScreen::detail() const
{
    const std::optional<Channel> channel = focusedChannel();
    // A focused programme implies a focused channel, but not the reverse: a row whose guide is
    // empty or still to arrive has a channel alone. Keys that do not apply are left out of the
    // map, and hasChannel and hasProgramme tell which case it is.
    const std::optional<EpgEntry> programme = focusedProgramme();
    QVariantMap map;
    if (channel) {
        map.insert(QStringLiteral("channelId"), channel->id);
        map.insert(QStringLiteral("channelName"), channel->name);
        // The number is the row's position in the current list, counted from 1, not an id of the
        // channel.
        map.insert(QStringLiteral("channelLine"),
                   QStringLiteral("%1 · %2").arg(m_focusedIndex + 1).arg(channel->name));
        map.insert(QStringLiteral("favorite"), m_services.store->isFavorite(channel->id));
        // Its preview does not play until the PIN is given.
        map.insert(QStringLiteral("locked"),
                   m_services.store->isChannelLocked(channel->id) &&
                       !m_services.store->isCatUnlocked(LockKind::Channel, channel->id));
    }
    map.insert(QStringLiteral("title"), programme ? programme->title
                                        : channel ? channel->name
                                                  : QStringLiteral("—"));
    map.insert(QStringLiteral("hasProgramme"), programme.has_value());
    map.insert(QStringLiteral("hasChannel"), channel.has_value());
    if (programme) {
        map.insert(QStringLiteral("times"), clockText(programme->start.time(), twentyFour()) +
                                                QStringLiteral(" — ") +
                                                clockText(programme->stop.time(), twentyFour()));
        map.insert(QStringLiteral("progress"), programme->progress(now()));
        map.insert(QStringLiteral("timing"), timingText(*programme, now(), twentyFour()));
    }
    if (m_selectedCategory >= 0 && m_selectedCategory < categories().size())
        map.insert(QStringLiteral("category"), categories()[m_selectedCategory].name);
    map.insert(QStringLiteral("description"),
               programme && !programme->description.isEmpty()
                   ? programme->description
                   : QStringLiteral("No programme information available."));
    return map;
}

void LiveTvScreen::tapRow(int index)
{
    if (index < 0 || index >= channels().size())
        return;
    setSidebarOpen(false);
    focusRow(index, false);
    // Immediate skips the preview delay and opens the stream again even if this channel is already
    // previewed. For a locked channel openPreview stops the preview instead.
    openPreview(channels()[index], true);
}

void LiveTvScreen::doubleTapRow(int index)
{
    if (index < 0 || index >= channels().size())
        return;
    setSidebarOpen(false);
    focusRow(index, false);
    // Not awaited: the call may return while the PIN is still being asked for, and full screen
    // follows only if it is allowed. A channel already in preview keeps its stream.
    enterFullscreen(channels()[index]);
}

void LiveTvScreen::tapProgramme(int rowIndex, int programmeIndex)
{
    if (rowIndex < 0 || rowIndex >= channels().size())
        return;
    setSidebarOpen(false);
    // Focus moves before the programme index is checked, so a tap on a row without a guide still
    // selects that row.
    setFocus(rowIndex, programmeIndex);
    const Channel channel = channels()[rowIndex];
    const QList<EpgEntry> programmes = programmesFor(channel);
    if (programmeIndex < 0 || programmeIndex >= programmes.size())
        return;
    const EpgEntry programme = programmes[programmeIndex];
    const QDateTime at = now();
    // A programme on now, or an ended one without an archive, is only focused by the tap;
    // activateFocused goes full screen for these.
    if (channel.tvArchive && programme.stop < at)
        playCatchup(channel, programme);
    else if (programme.start > at)
        offerReminder(channel, programme);
}

} // namespace velmora
