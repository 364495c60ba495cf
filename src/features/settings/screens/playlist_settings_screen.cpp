#include "playlist_settings_screen.h"

#include "core/net/errors.h"
#include "core/services/epg_guide.h"
#include "core/services/index_progress.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/catalogue_caches.h"
#include "shared/services/notices.h"

#include <QPointer>

namespace velmora {

namespace {

struct AutoChoice
{
    const char* value;
    const char* label;
};
constexpr AutoChoice kAutoChoices[] = {{"off", "Off"},
                                       {"startup", "Every time the app opens"},
                                       {"daily", "Once a day"},
                                       {"weekly", "Once a week"}};

} // namespace

QString PlaylistSettingsScreen::fmtAgo(qint64 thenMs, qint64 nowMs)
{
    if (thenMs == 0)
        return QStringLiteral("never");
    const qint64 minutes = (nowMs - thenMs) / 60'000;
    const qint64 hours = minutes / 60, days = hours / 24;
    if (minutes < 1)
        return QStringLiteral("just now");
    if (hours < 1)
        return QString::number(minutes) + QStringLiteral("m ago");
    if (days >= 1)
        return QString::number(days) + QStringLiteral("d ago");
    return QString::number(hours) + QStringLiteral("h ago");
}

QString PlaylistSettingsScreen::fmtDate(const QDateTime& when)
{
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = when.toLocalTime().date();
    return QStringLiteral("%1 %2, %3")
        .arg(QString::fromLatin1(months[date.month() - 1]))
        .arg(date.day())
        .arg(date.year(), 4, 10, QChar(u'0'));
}

QList<SettingsChoiceModel::Choice> PlaylistSettingsScreen::accountRows(const XtreamSession& session)
{
    const QString none = QStringLiteral("—");
    const bool named = session.username && !session.username->isEmpty();
    QString expires = none;
    if (session.expiresAt)
        expires = fmtDate(*session.expiresAt);
    else if (named)
        expires = QStringLiteral("No expiry");
    QString status = session.status.isEmpty() ? none : session.status;
    if (!session.status.isEmpty() && session.isTrial)
        status += QStringLiteral(" (trial)");
    const QString connections = session.maxConnections
                                    ? QStringLiteral("%1 / %2 active")
                                          .arg(session.activeConnections.value_or(0))
                                          .arg(*session.maxConnections)
                                    : none;
    // The password is never shown, only that there is one.
    const bool hasPassword = session.password && !session.password->isEmpty();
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
    if (seconds <= 0)
        return QStringLiteral("This account has expired. Contact your provider to renew it.");
    if (seconds > qint64(kWarnDays) * 86'400)
        return {};
    const qint64 days = seconds / 86'400;
    const QString when = days == 0   ? QStringLiteral("today")
                         : days == 1 ? QStringLiteral("tomorrow")
                                     : QStringLiteral("in %1 days").arg(days);
    return QStringLiteral("This account expires %1. Contact your provider to renew it.").arg(when);
}

int PlaylistSettingsScreen::autoIndex(const QString& stored)
{
    for (int i = 0; i < int(std::size(kAutoChoices)); ++i)
        if (stored == QLatin1String(kAutoChoices[i].value))
            return i;
    return 0;
}

PlaylistSettingsScreen::PlaylistSettingsScreen(QObject* parent) : Screen(parent)
{
    watchServices();
}

void PlaylistSettingsScreen::watchServices()
{
    watch(connect(m_services.catalogue->indexProgress(), &IndexProgress::changed, this,
                  &PlaylistSettingsScreen::progressChanged));
    watch(connect(m_services.guide, &EpgGuide::progressChanged, this,
                  &PlaylistSettingsScreen::progressChanged));
    rebuild();
}

void PlaylistSettingsScreen::rebuild()
{
    m_account.setChoices(accountRows(*m_services.session), -1);
    emit changed();
}

QStringList PlaylistSettingsScreen::autoLabels() const
{
    QStringList labels;
    for (const AutoChoice& choice : kAutoChoices)
        labels.append(QString::fromUtf8(choice.label));
    return labels;
}

int PlaylistSettingsScreen::playlistAuto() const
{
    return autoIndex(m_services.store->prefText("playlistAuto", "off"));
}

int PlaylistSettingsScreen::epgAuto() const
{
    return autoIndex(m_services.store->prefText("epgAuto", "off"));
}

void PlaylistSettingsScreen::setAuto(const QString& key, int index)
{
    if ((key != u"playlistAuto" && key != u"epgAuto") || index < 0 ||
        index >= int(std::size(kAutoChoices)))
        return;
    m_services.store->setPref(key, kAutoChoices[index].value);
    rebuild();
}

void PlaylistSettingsScreen::openAuto(const QString& key)
{
    if (key != u"playlistAuto" && key != u"epgAuto")
        return;
    m_autoKey = key;
    QList<SettingsChoiceModel::Choice> choices;
    for (const QString& label : autoLabels())
        choices.append({label, {}});
    m_choices.setChoices(std::move(choices), key == u"epgAuto" ? epgAuto() : playlistAuto());
    emit changed();
    emit pickerRequested();
}

void PlaylistSettingsScreen::choose(int index)
{
    setAuto(std::exchange(m_autoKey, QString()), index);
}

QString PlaylistSettingsScreen::playlistProgress() const
{
    if (!m_playlistBusy)
        return {};
    const QString doing = IndexProgress::describe(m_services.catalogue->indexProgress()->state());
    return (doing.isEmpty() ? QStringLiteral("Updating…") : doing) +
           QStringLiteral("   ·   Press to cancel");
}

void PlaylistSettingsScreen::cancelPlaylist()
{
    if (!m_playlistBusy)
        return;
    m_playlistCancelled = true;
    m_services.catalogue->cancelBuild();
}

QString PlaylistSettingsScreen::epgProgress() const
{
    return m_epgBusy ? m_services.guide->progressText() : QString();
}

QString PlaylistSettingsScreen::lastUpdates() const
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const LocalStore& store = *m_services.store;
    return QStringLiteral("Last playlist update: ") +
           fmtAgo(store.prefMs("playlistLastUpdate"), now) +
           QStringLiteral("   ·   Last EPG update: ") + fmtAgo(store.prefMs("epgLastUpdate"), now);
}

QString PlaylistSettingsScreen::expiryWarning() const
{
    return expiryWarningFor(*m_services.session, QDateTime::currentDateTime());
}

QCoro::Task<> PlaylistSettingsScreen::reloadPlaylist()
{
    if (m_playlistBusy)
        co_return;
    m_playlistBusy = true;
    emit changed();
    emit progressChanged();
    m_playlistCancelled = false;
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
        services.store->setPref(QStringLiteral("playlistLastUpdate"),
                                QDateTime::currentMSecsSinceEpoch());
    }
    if (!self)
        co_return;
    services.notices->post(done                  ? QStringLiteral("Playlist updated")
                           : m_playlistCancelled ? QStringLiteral("Playlist update cancelled")
                                                 : QStringLiteral("Could not update playlist"));
    m_playlistBusy = false;
    rebuild();
    emit progressChanged();
}

QCoro::Task<> PlaylistSettingsScreen::reloadEpg()
{
    const std::optional<QString> url = m_services.session->epgUrl;
    if (!url || url->isEmpty()) {
        m_services.notices->post(QStringLiteral("No XMLTV/EPG URL set for this server"));
        co_return;
    }
    if (m_epgBusy)
        co_return;
    m_epgBusy = true;
    emit changed();
    emit progressChanged();
    QPointer<PlaylistSettingsScreen> self(this);
    const Services services = m_services;
    bool done = false;
    try {
        QCoro::Task<> refreshing = services.guide->refresh(*url);
        co_await std::move(refreshing);
        done = true;
    } catch (const std::exception&) { // the network's, the store's or the parser's
    }
    if (done)
        services.store->setPref(QStringLiteral("epgLastUpdate"),
                                QDateTime::currentMSecsSinceEpoch());
    if (!self)
        co_return;
    services.notices->post(done ? QStringLiteral("EPG updated")
                                : QStringLiteral("Could not update EPG"));
    m_epgBusy = false;
    rebuild();
    emit progressChanged();
}

} // namespace velmora
