// The channel menu, reordering, catch-up and reminders.
#include "core/router/route_table.h"
#include "core/services/local_store.h"
#include "core/services/xtream_session.h"
#include "live_tv_screen.h"
#include "shared/programme_actions.h"
#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"

#include <QPointer>
#include <QUrl>

namespace velmora {

namespace {

QString playerLocation(const QString& url, const QString& title, PlaybackKind type)
{
    PlayerArgs args;
    args.url = url;
    args.title = title;
    args.type = type;
    return args.toLocation();
}

} // namespace

// Channel menu ----------------------------------------------------------------------

void LiveTvScreen::openChannelMenu(const Channel& channel)
{
    if (m_closed)
        return;
    // A copy, so the menu keeps its channel even if the guide's rows change while it is open.
    m_menuChannel = channel;
    emit channelMenuChanged();
}

void LiveTvScreen::openChannelMenuAt(int row)
{
    if (row >= 0 && row < channels().size())
        openChannelMenu(channels()[row]);
}

QVariantMap LiveTvScreen::channelMenu() const
{
    if (!m_menuChannel)
        return {};
    const QString& id = m_menuChannel->id;
    // The flags are looked up at each call and not stored with the menu, so they are current
    // whenever the map is read. An empty map means no menu is open.
    return {{QStringLiteral("channelId"), id},
            {QStringLiteral("name"), m_menuChannel->name},
            {QStringLiteral("favorite"), m_services.store->isFavorite(id)},
            {QStringLiteral("locked"), m_services.store->isChannelLocked(id)},
            {QStringLiteral("recording"), isRecording(id)}};
}

void LiveTvScreen::chooseMenuEntry(MenuEntry entry)
{
    if (!m_menuChannel)
        return;
    // Takes the channel out and closes the menu in one step, before the action runs. The action
    // works on this copy, and a second choice from the same menu finds nothing and returns.
    const Channel channel = *std::exchange(m_menuChannel, std::nullopt);
    emit channelMenuChanged();
    switch (entry) {
    case MenuEntry::Favorite:
        toggleFavorite(channel);
        break;
    case MenuEntry::Lock:
        toggleChannelLock(channel);
        break;
    case MenuEntry::Reorder:
        openReorder();
        break;
    case MenuEntry::Multiview:
        openMultiview();
        break;
    case MenuEntry::Record:
        toggleRecording(channel);
        break;
    }
}

void LiveTvScreen::chooseMenuEntry(const QString& entry)
{
    // An unknown word matches no branch: nothing runs and the menu stays open.
    if (entry == u"favorite")
        chooseMenuEntry(MenuEntry::Favorite);
    else if (entry == u"lock")
        chooseMenuEntry(MenuEntry::Lock);
    else if (entry == u"reorder")
        chooseMenuEntry(MenuEntry::Reorder);
    else if (entry == u"multiview")
        chooseMenuEntry(MenuEntry::Multiview);
    else if (entry == u"record")
        chooseMenuEntry(MenuEntry::Record);
}

// Several channels at once; its channel picker offers the category shown here.
void LiveTvScreen::openMultiview()
{
    QString location = QStringLiteral("/multiview");
    // Favourites and recent channels add no category to the address, and neither does an index
    // past the list. The id is percent-encoded so that its characters can't break the query: "a&b"
    // becomes "a%26b".
    if (!pseudoSelected() && m_selectedCategory < categories().size())
        location +=
            QStringLiteral("?category=") +
            QString::fromLatin1(QUrl::toPercentEncoding(categories()[m_selectedCategory].id));
    m_services.navigator.push(location);
}

void LiveTvScreen::dismissChannelMenu()
{
    if (m_menuChannel) {
        m_menuChannel.reset();
        emit channelMenuChanged();
    }
}

QCoro::Task<> LiveTvScreen::toggleChannelLock(Channel channel)
{
    // The screen may be destroyed or closed while the PIN is asked for, so both are checked after
    // the wait. The channel comes by value for the same reason: it must last as long as the
    // coroutine.
    QPointer<LiveTvScreen> self(this);
    QCoro::Task<std::optional<bool>> toggling =
        m_services.pins->toggleLock(LockKind::Channel, channel.id);
    const std::optional<bool> locked = co_await std::move(toggling);
    // No value means the lock was not changed, so there is nothing to redraw. Otherwise the value
    // is the new state, true for locked.
    if (!locked || !self || m_closed)
        co_return;
    m_rows.refreshChannel(channel.id, {GuideRowModel::LockedRole});
    // A channel locked while it plays in the preview stops playing.
    if (*locked && m_previewChannelId == channel.id)
        openPreview(channel);
}

// Reordering ------------------------------------------------------------------------

void LiveTvScreen::openReorder()
{
    // Favourites and recent channels keep their own order.
    if (m_closed || pseudoSelected() || m_selectedCategory >= categories().size())
        return;
    // The dialog works on its own copy, so drags leave the guide as it is until
    // finishReorder(true).
    m_reorder = std::make_unique<ChannelOrderModel>(channels());
    emit reorderChanged();
}

void LiveTvScreen::finishReorder(bool save)
{
    if (!m_reorder)
        return;
    // Moved out before the signal, so listeners already find no reorder open, yet the model itself
    // lives until this method returns. Freeing it first would leave the dialog's view with a
    // dangling model while it closes.
    const std::unique_ptr<ChannelOrderModel> answer = std::move(m_reorder);
    emit reorderChanged();
    if (!save || m_selectedCategory >= categories().size())
        return;
    QStringList ids;
    for (const Channel& channel : answer->channels())
        ids.append(channel.id);
    // The store gets just the ids, in their new order; the next line shows the same order in the
    // guide at once, without loading the category again.
    m_services.store->setChannelOrder(categories()[m_selectedCategory].id, ids);
    setChannels(answer->channels());
}

// Catch-up --------------------------------------------------------------------------

int LiveTvScreen::catchupMinutes(const EpgEntry& programme)
{
    // Before `::` the compiler looks only for namespaces and types, so `programme::` means the
    // namespace although the parameter has the same name. The other methods here that take a
    // `programme` rely on this too.
    return programme::catchupMinutes(programme.start, programme.stop);
}

void LiveTvScreen::playCatchup(const Channel& channel, const EpgEntry& programme)
{
    m_services.navigator.push(programme::catchupLocation(
        *m_services.session, channel, programme.title, programme.start, programme.stop));
}

// Reminders -------------------------------------------------------------------------

void LiveTvScreen::offerReminder(const Channel& channel, const EpgEntry& programme)
{
    programme::offerReminder(*m_services.notices, m_services.store, m_services.recordings, channel,
                             programme);
}

void LiveTvScreen::checkReminders()
{
    using namespace std::chrono_literals;
    if (m_closed)
        return;
    // Each due reminder gets a message of its own, so two that fall due together are both offered.
    // The location is built now and stored in the message, which then needs neither the reminder
    // nor the session when it is answered.
    for (const Reminder& due : m_services.store->popDueReminders(now().toMSecsSinceEpoch())) {
        const QString location = playerLocation(m_services.session->liveUrl(due.channelId),
                                                due.channelName, PlaybackKind::Live);
        // The message may be answered after the screen has gone: it keeps
        // its own copy of the navigator. It comes by itself, so it takes no
        // key the viewer is using: the remote's Play key accepts it.
        m_services.notices->post(
            due.title + QStringLiteral(" is starting on ") + due.channelName, 8s,
            QStringLiteral("Watch"),
            [push = m_services.navigator.push, location] { push(location); },
            Notices::Keys::PlayKey);
    }
}

} // namespace velmora
