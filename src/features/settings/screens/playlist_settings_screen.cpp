/*
 * Reloads the playlist catalogue and the guide on request, stores how often they reload by
 * themselves, and turns the session into the account card and expiry warning. The getters read the
 * shared services at each call, and watchServices ties the services' change signals to this
 * screen's own so that bindings ask again. Both reloads are coroutines that raise a busy flag,
 * await their service, record the time on success, and touch the screen afterwards only if it
 * still exists. The picker takes two calls in order: openAuto notes the feed and fills the
 * choices, then choose stores the pick.
 */
#include "playlist_settings_screen.h"

#include "core/net/errors.h"
#include "core/services/epg_guide.h"
#include "core/services/index_progress.h"
#include "core/services/local_store.h"
#include "core/services/playlist_catalogue.h"
#include "core/services/playlist_service.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/catalogue_caches.h"
#include "shared/services/notices.h"

#include <QLocale>
#include <QPointer>

namespace velmora {

namespace {

// In the order of Preferences::AutoUpdate.
constexpr const char* kAutoLabels[] = {"Off", "Every time the app opens", "Once a day",
                                       "Once a week"};

} // namespace

// Units are whole and rounded down, and the largest that fits wins: 90 minutes gives hours 1 and
// "1h ago", 47 hours gives days 1 and "1d ago".
QString PlaylistSettingsScreen::fmtAgo(qint64 thenMs, qint64 nowMs)
{
    // Zero means no update yet. It is tested before the subtraction, which would otherwise count
    // the days since 1970.
    if (thenMs == 0)
        return QStringLiteral("never");
    const qint64 minutes = (nowMs - thenMs) / 60'000;
    const qint64 hours = minutes / 60, days = hours / 24;
    // A time ahead of now, as after the clock is set back, gives zero or fewer minutes and also
    // ends here.
    if (minutes < 1)
        return QStringLiteral("just now");
    if (hours < 1)
        return QString::number(minutes) + QStringLiteral("m ago");
    // Days are tested before hours are used, so the last return only sees 1 to 23 hours.
    if (days >= 1)
        return QString::number(days) + QStringLiteral("d ago");
    return QString::number(hours) + QStringLiteral("h ago");
}

QString PlaylistSettingsScreen::fmtDate(const QDateTime& when)
{
    // English names from a table keep the text the same whatever the system's locale.
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The day is taken after the change to local time: 23:30 UTC on March 5 is March 6 one hour to
    // the east.
    const QDate date = when.toLocalTime().date();
    return QStringLiteral("%1 %2, %3")
        .arg(QString::fromLatin1(months[date.month() - 1]))
        .arg(date.day())
        .arg(date.year(), 4, 10, QChar(u'0'));
}

QString PlaylistSettingsScreen::accountTitle() const
{
    return m_services.session->isPlaylist() ? QStringLiteral("About this playlist")
                                            : QStringLiteral("Xtream Codes account");
}

// Each row is a label and its detail. A playlist session gets counts of what was read; any other
// gets the login's details, with a dash where the provider gave nothing.
QList<SettingsChoiceModel::Choice> PlaylistSettingsScreen::accountRows(const XtreamSession& session)
{
    const QString none = QStringLiteral("—");
    if (const auto& playlist = session.playlist) {
        // Where it comes from by its host or file name: the address itself
        // may carry the account.
        const QLocale english(QLocale::English);
        // The fixed English locale groups the digits, so 12345 shows as "12,345" on every system.
        const auto number = [&](size_t n) { return english.toString(qulonglong(n)); };
        return {{QStringLiteral("Playlist"),
                 PlaylistService::titleOf(session.baseUrl.value_or(QString()))},
                {QStringLiteral("Channels"), number(playlist->count(ContentKind::Channel))},
                {QStringLiteral("Movies"), number(playlist->count(ContentKind::Movie))},
                {QStringLiteral("Series"), number(playlist->count(ContentKind::Series))},
                {QStringLiteral("Left out"), number(playlist->skipped())}};
    }
    // A user name that is set but empty counts as no name.
    const bool named = session.username && !session.username->isEmpty();
    // A date wins; without one, "No expiry" is claimed only for a named account, and otherwise the
    // dash stays.
    QString expires = none;
    if (session.expiresAt)
        expires = fmtDate(*session.expiresAt);
    else if (named)
        expires = QStringLiteral("No expiry");
    QString status = session.status.isEmpty() ? none : session.status;
    // The suffix joins only a real status, so the dash never becomes "— (trial)".
    if (!session.status.isEmpty() && session.isTrial)
        status += QStringLiteral(" (trial)");
    // Shown only when the limit is known. A missing active count reads as 0, so a limit of 2 gives
    // "0 / 2 active".
    const QString connections = session.maxConnections
                                    ? QStringLiteral("%1 / %2 active")
                                          .arg(session.activeConnections.value_or(0))
                                          .arg(*session.maxConnections)
                                    : none;
    // The password is never shown, only that there is one.
    const bool hasPassword = session.password && !session.password->isEmpty();
    // The mask has eight dots whatever the password's length, so the length does not show either.
    return {{QStringLiteral("Username"), named ? *session.username : none},
            {QStringLiteral("Password"), hasPassword ? QString(8, QChar(0x2022)) : none},
            {QStringLiteral("Expires"), expires},
            {QStringLiteral("Status"), status},
            {QStringLiteral("Connections"), connections}};
}

QString PlaylistSettingsScreen::expiryWarningFor(const XtreamSession& session, const QDateTime& now)
{
    if (!session.expiresAt)
        return {};
    const qint64 seconds = now.secsTo(*session.expiresAt);
    // The very second of expiry already counts as expired.
    if (seconds <= 0)
        return QStringLiteral("This account has expired. Contact your provider to renew it.");
    // Exactly seven days, 604,800 seconds, still warns; one second more does not.
    if (seconds > qint64(kWarnDays) * 86'400)
        return {};
    // Full spans of 24 hours, not calendar days: 50 hours is 180,000 seconds, which gives 2 and
    // "in 2 days".
    const qint64 days = seconds / 86'400;
    const QString when = days == 0   ? QStringLiteral("today")
                         : days == 1 ? QStringLiteral("tomorrow")
                                     : QStringLiteral("in %1 days").arg(days);
    return QStringLiteral("This account expires %1. Contact your provider to renew it.").arg(when);
}

PlaylistSettingsScreen::PlaylistSettingsScreen(QObject* parent) : Screen(parent)
{
    // Called from this constructor because a virtual call made in the base class's constructor
    // would not reach this override.
    watchServices();
}

void PlaylistSettingsScreen::watchServices()
{
    const Preferences* prefs = m_services.store->prefs();
    watch(connect(prefs, &Preferences::playlistAutoChanged, this,
                  &PlaylistSettingsScreen::playlistAutoChanged));
    watch(connect(prefs, &Preferences::epgAutoChanged, this,
                  &PlaylistSettingsScreen::epgAutoChanged));
    // Both times are shown in the one lastUpdates text, so both changes raise the same signal.
    watch(connect(prefs, &Preferences::playlistLastUpdateChanged, this,
                  &PlaylistSettingsScreen::lastUpdatesChanged));
    watch(connect(prefs, &Preferences::epgLastUpdateChanged, this,
                  &PlaylistSettingsScreen::lastUpdatesChanged));
    watch(connect(m_services.catalogue->indexProgress(), &IndexProgress::stateChanged, this,
                  &PlaylistSettingsScreen::playlistProgressChanged));
    watch(connect(m_services.guide, &EpgGuide::progressChanged, this,
                  &PlaylistSettingsScreen::epgProgressChanged));
    // The card only lists facts, so no row is marked as chosen.
    m_account.setChoices(accountRows(*m_services.session), -1);
    emit expiryWarningChanged();
}

QStringList PlaylistSettingsScreen::autoLabels() const
{
    QStringList labels;
    for (const char* label : kAutoLabels)
        labels.append(QString::fromUtf8(label));
    return labels;
}

int PlaylistSettingsScreen::playlistAuto() const
{
    return int(m_services.store->prefs()->playlistAuto());
}

int PlaylistSettingsScreen::epgAuto() const
{
    return int(m_services.store->prefs()->epgAuto());
}

// Stores the choice for one feed; the picker's choose() ends here too.
void PlaylistSettingsScreen::setAuto(Feed feed, int index)
{
    // Checked before the cast, since a cast to the enum would accept a number that has no label.
    if (index < 0 || index >= int(std::size(kAutoLabels)))
        return;
    const auto choice = Preferences::AutoUpdate(index);
    Preferences* prefs = m_services.store->prefs();
    if (feed == Feed::Guide)
        prefs->setEpgAuto(choice);
    else
        prefs->setPlaylistAuto(choice);
}

void PlaylistSettingsScreen::openAuto(Feed feed)
{
    // Set before the signals, because pickerTitle reads it. The request to show the picker goes
    // out last, when the title and rows are ready.
    m_picking = feed;
    QList<SettingsChoiceModel::Choice> choices;
    for (const QString& label : autoLabels())
        choices.append({label, {}});
    m_choices.setChoices(std::move(choices), feed == Feed::Guide ? epgAuto() : playlistAuto());
    emit pickerTitleChanged();
    emit pickerRequested();
}

void PlaylistSettingsScreen::choose(int index)
{
    // Taking the feed also clears it, so a second choose() without a new openAuto() stores
    // nothing.
    if (const std::optional<Feed> feed = std::exchange(m_picking, std::nullopt))
        setAuto(*feed, index);
}

QString PlaylistSettingsScreen::playlistProgress() const
{
    if (!m_playlistBusy)
        return {};
    // The index may have nothing to describe yet, and then "Updating…" stands in.
    const QString doing = IndexProgress::describe(m_services.catalogue->indexProgress()->state());
    return (doing.isEmpty() ? QStringLiteral("Updating…") : doing) +
           QStringLiteral("   ·   Press to cancel");
}

void PlaylistSettingsScreen::cancelPlaylist()
{
    if (!m_playlistBusy)
        return;
    // Set before the build is stopped, because reloadPlaylist reads it to tell a cancel from a
    // failure.
    m_playlistCancelled = true;
    m_services.catalogue->cancelBuild();
}

void PlaylistSettingsScreen::setPlaylistBusy(bool busy)
{
    // The progress text depends on this flag, so both signals must follow each change.
    m_playlistBusy = busy;
    emit playlistBusyChanged();
    emit playlistProgressChanged();
}

void PlaylistSettingsScreen::setEpgBusy(bool busy)
{
    m_epgBusy = busy;
    emit epgBusyChanged();
    emit epgProgressChanged();
}

QString PlaylistSettingsScreen::epgProgress() const
{
    return m_epgBusy ? m_services.guide->progressText() : QString();
}

QString PlaylistSettingsScreen::lastUpdates() const
{
    // One reading of the clock serves both ages.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const LocalStore& store = *m_services.store;
    return QStringLiteral("Last playlist update: ") +
           fmtAgo(store.prefs()->playlistLastUpdate(), now) +
           QStringLiteral("   ·   Last EPG update: ") + fmtAgo(store.prefs()->epgLastUpdate(), now);
}

QString PlaylistSettingsScreen::expiryWarning() const
{
    return expiryWarningFor(*m_services.session, QDateTime::currentDateTime());
}

QCoro::Task<> PlaylistSettingsScreen::reloadPlaylist()
{
    if (m_playlistBusy)
        co_return;
    // Raised before the first await, so a second press meanwhile returns at the check above.
    setPlaylistBusy(true);
    // Clears an earlier cancel; otherwise a later failure would be reported as cancelled.
    m_playlistCancelled = false;
    // Turns null if the screen is destroyed during the download. The copied services live in the
    // coroutine's frame, so the steps before the check below do not need the screen.
    QPointer<PlaylistSettingsScreen> self(this);
    const Services services = m_services;
    bool done = false;
    try {
        // The catalogue in use serves on until the new one is whole.
        QCoro::Task<> refreshing = services.catalogue->refreshCatalog();
        co_await std::move(refreshing);
        done = true;
    } catch (const std::exception&) {
    }
    if (done) {
        // The rows and category lists are asked for anew, from the new lists.
        forgetKeptCatalogue();
        services.store->prefs()->setPlaylistLastUpdate(QDateTime::currentMSecsSinceEpoch());
    }
    // The new catalogue and its time are recorded even when the user has left the page; only the
    // card, the notice and the flag need the screen.
    if (!self)
        co_return;
    if (done) // a playlist read again may hold other numbers
        m_account.setChoices(accountRows(*services.session), -1);
    // Success is tested first, so a cancel that came too late still reads "Playlist updated".
    services.notices->post(done                  ? QStringLiteral("Playlist updated")
                           : m_playlistCancelled ? QStringLiteral("Playlist update cancelled")
                                                 : QStringLiteral("Could not update playlist"));
    setPlaylistBusy(false);
}

QCoro::Task<> PlaylistSettingsScreen::reloadEpg()
{
    const std::optional<QString> url = m_services.session->epgUrl;
    // Without an address there is nothing to fetch, and the user is told so instead of seeing a
    // failed update.
    if (!url || url->isEmpty()) {
        m_services.notices->post(QStringLiteral("No XMLTV/EPG URL set for this server"));
        co_return;
    }
    if (m_epgBusy)
        co_return;
    setEpgBusy(true);
    QPointer<PlaylistSettingsScreen> self(this);
    // Copied for the same reason as in reloadPlaylist: the time is stored even if the screen has
    // gone.
    const Services services = m_services;
    bool done = false;
    try {
        QCoro::Task<> refreshing = services.guide->refresh(*url);
        co_await std::move(refreshing);
        done = true;
    } catch (const std::exception&) { // the network's, the store's or the parser's
    }
    if (done)
        services.store->prefs()->setEpgLastUpdate(QDateTime::currentMSecsSinceEpoch());
    if (!self)
        co_return;
    services.notices->post(done ? QStringLiteral("EPG updated")
                                : QStringLiteral("Could not update EPG"));
    setEpgBusy(false);
}

void PlaylistSettingsScreen::back()
{
    m_services.navigator.back(QStringLiteral("/settings"));
}

} // namespace velmora
