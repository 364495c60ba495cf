// Categories, channels, moving, channel numbers, favourites and locks.
#include "live_tv_screen.h"

#include "core/diagnostics/frame_log.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/load_failure.h"
#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"
#include "shared/shown_lists.h"

#include <QPointer>

namespace velmora {

// The handlers for timers, reconnecting and held keys are joined up here, but the reminder timer
// and the minute ticker don't run until open(). Handlers that can fire late check m_closed or
// covered() themselves.
LiveTvScreen::LiveTvScreen(QObject* parent) : Screen(parent)
{
    m_windowStart = floor30(now());
    connect(&m_reconnect, &StreamReconnect::stateChanged, this, &LiveTvScreen::reconnectChanged);
    // A reopen may come due after the screen has closed or while a page covers it. Opening then
    // would start a second stream beside that page's own, so it is dropped.
    connect(&m_reconnect, &StreamReconnect::reopen, this, [this] {
        if (!m_engine || m_closed || covered())
            return;
        m_engine->stop(); // the old connection closes before the new one opens
        m_engine->open(m_previewUrl);
    });
    connect(&m_reconnect, &StreamReconnect::gaveUp, this, [this] {
        showPlayError(QStringLiteral("This channel has stopped. It may be offline."));
    });
    m_openWatch.setSingleShot(true);
    connect(&m_openWatch, &QTimer::timeout, this, [this] {
        if (m_engine && !m_closed && !covered())
            showPlayError(QStringLiteral("This channel isn't responding."));
    });
    m_previewTimer.setSingleShot(true);
    connect(&m_previewTimer, &QTimer::timeout, this, [this] {
        // The exchange empties m_pendingPreview before the preview starts, so one request starts
        // at most one preview, and a timeout with nothing pending does nothing.
        if (const std::optional<Channel> channel = std::exchange(m_pendingPreview, std::nullopt))
            startPreviewOf(*channel);
    });
    m_viewMoving.setSingleShot(true);
    m_viewMoving.setInterval(120);
    connect(&m_viewMoving, &QTimer::timeout, this, &LiveTvScreen::pumpEpg);
    m_numberTimer.setSingleShot(true);
    connect(&m_numberTimer, &QTimer::timeout, this, &LiveTvScreen::commitNumber);
    // Not single-shot, unlike the timers above: once open() starts it, it repeats until close().
    connect(&m_reminderTimer, &QTimer::timeout, this, &LiveTvScreen::checkReminders);
    m_okHold.setLongPressMs(int(m_timings.longPress.count()));
    connect(&m_okHold, &KeyHold::heldChanged, this, &LiveTvScreen::okHeldChanged);
    connect(&m_okHold, &KeyHold::longPress, this, &LiveTvScreen::openMenuOnHold);
    connect(&m_okHold, &KeyHold::shortPress, this, [this] {
        if (!m_closed)
            activateFocused();
    });
    connect(&m_minutes, &MinuteTicker::ticked, this, &LiveTvScreen::minuteTick);
}

void LiveTvScreen::setTimings(const Timings& timings)
{
    m_timings = timings;
    // m_okHold keeps its own copy of the limit, so it has to be told. The number and reminder
    // timers read m_timings when they are started, so a change reaches them at their next start.
    m_okHold.setLongPressMs(int(timings.longPress.count()));
}

LiveTvScreen::~LiveTvScreen()
{
    // The members are still alive in the destructor's body, so the timers and the engine stop in
    // close()'s order. After an earlier close() this does nothing.
    close();
}

// The screen's own short messages.
void LiveTvScreen::notify(const QString& text)
{
    using namespace std::chrono_literals;
    m_services.notices->post(text, 1200ms);
}

bool LiveTvScreen::pseudoSelected() const
{
    // The bounds check matters before the categories have loaded: m_selectedCategory is 0 while
    // the list is still empty.
    return m_selectedCategory < categories().size() &&
           CategoryListModel::isPseudo(categories()[m_selectedCategory]);
}

void LiveTvScreen::open()
{
    // The unique connection keeps a second open() from making takeLoadedGuide run twice for each
    // change.
    connect(m_services.guide, &EpgGuide::stateChanged, this, &LiveTvScreen::takeLoadedGuide,
            Qt::UniqueConnection);
    // Worked out again because setClock() may have replaced the clock since the constructor ran.
    // m_lastTick is set along with it, so the first tick finds the window following now.
    m_windowStart = floor30(now());
    m_lastTick = now();
    m_reminderTimer.start(m_timings.reminderCheck);
    m_minutes.start();
    watchRecordings();
    loadCategories();
}

void LiveTvScreen::minuteTick()
{
    if (m_closed)
        return;
    const QDateTime at = now();
    // Following now: the window still starts at the half hour the last tick was in.
    if (m_windowStart == floor30(m_lastTick))
        setWindowStart(floor30(at));
    // Updated only after the comparison above, which needs the previous tick's time.
    m_lastTick = at;
    m_rows.refreshAll({GuideRowModel::ProgrammesRole}); // what has ended since
    // Sent even when the window stayed put, because the now-line and its label share this signal
    // and have moved on by a minute.
    emit windowChanged();
    emit detailChanged();
}

void LiveTvScreen::close()
{
    if (m_closed)
        return;
    // Set before anything is torn down, so that whatever the steps below set off, and any
    // coroutine that resumes later, already sees the screen as closed.
    m_closed = true;
    m_previewTimer.stop();
    m_openWatch.stop();
    m_numberTimer.stop();
    m_reminderTimer.stop();
    m_minutes.stop();
    m_okHold.cancel();
    m_menuChannel.reset();
    if (m_reorder) {
        m_reorder.reset();
        emit reorderChanged();
    }
    m_fullscreen = false;
    // Reconnecting stops before the engine goes, so no reopen is left waiting for it. The signal
    // follows the reset, so its readers get null and not a deleted engine.
    m_reconnect.stop();
    m_engine.reset();
    emit engineChanged();
}

// A page over the screen (the player of a catch-up or a reminder) plays on
// the same account, and providers often allow one stream at a time: the
// preview stops while covered and comes back when uncovered. Reminders are
// still checked.
void LiveTvScreen::rest()
{
    if (!m_closed)
        stopPreview();
}

void LiveTvScreen::resume()
{
    if (m_closed)
        return;
    // The focused row decides what plays, not the channel that played before. With no rows there
    // is nothing to bring back.
    if (const std::optional<Channel> channel = focusedChannel())
        openPreview(*channel, true);
}

QDateTime LiveTvScreen::floor30(const QDateTime& time)
{
    // 21:29 gives 21:00 and 21:47 gives 21:30; seconds are dropped too. Two times in the same half
    // hour therefore compare equal, which minuteTick() relies on.
    const QTime clock = time.time();
    return QDateTime(time.date(), QTime(clock.hour(), clock.minute() < 30 ? 0 : 30),
                     time.timeSpec());
}

// State changes, each with its own signal ---------------------------------------

void LiveTvScreen::setFocus(int row, int programme)
{
    // Both values are stored before any row is refreshed, because the rows read the focus back
    // from this screen. Setting the same focus again sends no signals.
    const int oldRow = std::exchange(m_focusedIndex, row);
    const int oldProgramme = std::exchange(m_programmeIndex, programme);
    if (oldRow == row && oldProgramme == programme)
        return;
    const QList<int> roles{GuideRowModel::FocusedRole, GuideRowModel::ProgrammesRole};
    m_rows.refreshRow(oldRow, roles);
    if (row != oldRow)
        m_rows.refreshRow(row, roles);
    emit focusChanged();
    emit detailChanged();
}

void LiveTvScreen::setSidebarOpen(bool open)
{
    if (open == m_sidebarOpen)
        return;
    m_sidebarOpen = open;
    // rowFocused() is false while the sidebar is open, so the focused row gains or loses its
    // highlight here although the focus itself hasn't moved.
    m_rows.refreshRow(m_focusedIndex, {GuideRowModel::FocusedRole, GuideRowModel::ProgrammesRole});
    emit sidebarOpenChanged();
}

void LiveTvScreen::setWindowStart(const QDateTime& start)
{
    if (start == m_windowStart)
        return;
    m_windowStart = start;
    // Blocks are placed in minutes from the window's start, so a new start moves the programmes of
    // every row.
    m_rows.refreshAll({GuideRowModel::ProgrammesRole});
    emit windowChanged();
}

void LiveTvScreen::setLoading(bool loading, bool channelsLoading)
{
    // The two flags share one signal. A caller that changes only one passes the other's current
    // value.
    if (loading == m_loading && channelsLoading == m_channelsLoading)
        return;
    m_loading = loading;
    m_channelsLoading = channelsLoading;
    emit loadingChanged();
}

void LiveTvScreen::setChannels(QList<Channel> channels)
{
    if (!channels.isEmpty())
        markFrameLog("live-rows", channels.size());
    // Cleared before the model changes: if the list reports its rows during the change, a reset
    // afterwards would throw that report away.
    m_viewRows.reset(); // the list says again which of the new rows it shows
    m_rows.setChannels(std::move(channels));
    emit channelsChanged();
    emit detailChanged();
}

void LiveTvScreen::selectCategoryRow(int index)
{
    const int old = std::exchange(m_selectedCategory, index);
    if (old == index)
        return;
    m_categoryModel.refreshRow(old, {CategoryListModel::SelectedRole});
    m_categoryModel.refreshRow(index, {CategoryListModel::SelectedRole});
    emit selectedCategoryChanged();
    emit detailChanged();
}

// Loading and selecting ---------------------------------------------------------

QCoro::Task<> LiveTvScreen::loadCategories()
{
    // The screen can be deleted while the coroutine waits, so self is tested before any member is
    // touched after a co_await.
    QPointer<LiveTvScreen> self(this);
    std::optional<QList<Category>> provider;
    try {
        QCoro::Task<QList<Category>> fetching =
            m_services.catalogue->cachedCategories(ContentKind::Channel);
        provider = co_await std::move(fetching);
    } catch (const std::exception&) {
        // No categories: the guide says there are no channels.
    }
    if (!self || m_closed)
        co_return;
    if (!provider) {
        setLoading(false, m_channelsLoading);
        co_return;
    }
    LocalStore* store = m_services.store;
    QList<Category> list{{kFavoritesId, QStringLiteral("★ Favorites")},
                         {kRecentId, QStringLiteral("🕒 Recent")}};
    list += shownCategories(std::move(*provider), *store->prefs());

    // Positions in the list: 0 is Favorites, 1 is Recent and 2 the first of the provider's
    // categories. Resuming with a recent channel wins over having favourites. With no provider
    // category shown the size is 2, so the start falls back to 0.
    int start = 2;
    const QList<StoredItem> favorites = store->favorites();
    const bool hasFavoriteChannel =
        std::any_of(favorites.begin(), favorites.end(),
                    [](const StoredItem& item) { return item.kind == ContentKind::Channel; });
    if (store->prefs()->resumeLast() && !store->recentChannels().isEmpty())
        start = 1;
    else if (hasFavoriteChannel || list.size() < 3)
        start = 0;

    // The model is filled first, because selectCategory() checks its index against this list.
    m_categoryModel.setCategories(list);
    setLoading(false, m_channelsLoading);
    co_await selectCategory(start);
}

QCoro::Task<> LiveTvScreen::selectCategory(int index)
{
    if (index < 0 || index >= categories().size())
        co_return;
    QPointer<LiveTvScreen> self(this);
    // A copy, since the model's list may be replaced while this coroutine waits for the PIN or the
    // channels.
    const Category category = categories()[index];

    if (!CategoryListModel::isPseudo(category)) {
        QCoro::Task<bool> unlocking =
            m_services.pins->ensureUnlocked(LockKind::LiveCategory, category.id);
        const bool allowed = co_await std::move(unlocking);
        if (!self || m_closed || !allowed)
            co_return; // a refused PIN leaves the category that was shown as it was
    }
    // Raised only once the category is really chosen, so that a refused PIN
    // does not orphan the category that is still loading.
    const int generation = ++m_selectGeneration;
    selectCategoryRow(index);
    if (!CategoryListModel::isPseudo(category))
        m_services.caches->setShownLiveCategory(category.id);
    // The old row number may lie beyond the end of the next list, so the focus returns to the top
    // before the rows are replaced.
    setFocus(0, kProgrammeOnNow);
    if (CategoryListModel::isPseudo(category)) {
        if (!m_allChannels) {
            setLoading(m_loading, true);
            QHash<QString, Channel> all;
            try {
                QCoro::Task<QList<Channel>> fetching =
                    m_services.catalogue->getLiveStreams(QString());
                for (Channel& channel : co_await std::move(fetching))
                    all.insert(channel.id, std::move(channel));
            } catch (const std::exception&) {
                // Shown as kept: without the guide's id and catch-up.
            }
            if (!self || m_closed)
                co_return;
            // Kept before the generation check, so a fetch overtaken by another choice still
            // serves the next visit to Favorites or Recent.
            m_allChannels = std::move(all);
            if (generation != m_selectGeneration)
                co_return;
        }
        setLoading(m_loading, false);
        // channelsError is announced by channelsChanged, so the text must be settled before
        // setChannels() sends that signal. The same order holds in the other branch.
        m_channelsError.clear();
        setChannels(category.id == kFavoritesId ? favoriteChannels() : recentChannelsList());
    } else {
        const bool cached = m_channelCache.contains(category.id);
        setLoading(m_loading, !cached);
        LoadFailure failure;
        if (!cached) {
            std::optional<QList<Channel>> fetched;
            try {
                QCoro::Task<QList<Channel>> fetching =
                    m_services.catalogue->getLiveStreams(category.id);
                fetched = co_await std::move(fetching);
            } catch (const std::exception& error) {
                // Not kept: choosing the category again, or Retry, asks again.
                failure = LoadFailure::of(error, QStringLiteral("No channels in this category"));
            }
            if (!self || m_closed)
                co_return;
            // Stored even if another category was chosen meanwhile, so coming back to this one
            // needs no second request.
            if (fetched)
                m_channelCache.insert(category.id, *fetched);
        }
        if (generation != m_selectGeneration)
            co_return; // another category was chosen meanwhile
        m_channelsError = failure.text;
        // The cache keeps the list as fetched, and the user's order is applied at each showing.
        // After a failed fetch value() gives an empty list, so the error stands over no rows.
        setChannels(m_services.store->applyChannelOrder<Channel>(
            category.id, m_channelCache.value(category.id),
            [](const Channel& channel) { return channel.id; }));
        setLoading(m_loading, false);
    }
    setWindowStart(floor30(now()));
    if (!channels().isEmpty()) {
        ensureEpg(channels().first());
        openPreview(channels().first());
    }
}

void LiveTvScreen::retryChannels()
{
    // channelsLoading guards against repeated presses: while a request is running, Retry starts no
    // other.
    if (!m_channelsError.isEmpty() && !m_channelsLoading)
        selectCategory(m_selectedCategory);
}

QList<Channel> LiveTvScreen::fromStored(const QList<StoredItem>& items) const
{
    QList<Channel> list;
    for (const StoredItem& item : items) {
        Channel channel = keptChannel(item, *m_services.session);
        // Id, name and logo stay as the store kept them; only the guide id and catch-up fields are
        // filled in. A channel the account no longer lists is still shown, without them.
        if (m_allChannels) {
            if (const auto known = m_allChannels->constFind(item.id);
                known != m_allChannels->constEnd()) {
                channel.epgChannelId = known->epgChannelId;
                channel.tvArchive = known->tvArchive;
                channel.archiveDays = known->archiveDays;
            }
        }
        list.append(channel);
    }
    return list;
}

QList<Channel> LiveTvScreen::favoriteChannels() const
{
    QList<StoredItem> favorites;
    for (const StoredItem& item : m_services.store->favorites())
        if (item.kind == ContentKind::Channel)
            favorites.append(item);
    return fromStored(favorites);
}

QList<Channel> LiveTvScreen::recentChannelsList() const
{
    return fromStored(m_services.store->recentChannels());
}

std::optional<Channel> LiveTvScreen::focusedChannel() const
{
    // Also covers the empty list, where the focus is 0 but there is no row 0.
    if (m_focusedIndex < 0 || m_focusedIndex >= channels().size())
        return std::nullopt;
    return channels()[m_focusedIndex];
}

// Moving ------------------------------------------------------------------------

void LiveTvScreen::moveCategory(int step)
{
    // Without this an empty list would give std::clamp an upper bound of -1 below its lower bound
    // of 0, which is undefined.
    if (categories().isEmpty())
        return;
    const int target = std::clamp(m_selectedCategory + step, 0, int(categories().size()) - 1);
    if (target != m_selectedCategory)
        selectCategory(target);
}

void LiveTvScreen::moveChannel(int step)
{
    if (channels().isEmpty())
        return;
    // A step past the end stops at the last row: from row 7 of 10, a step of 5 lands on row 9. At
    // the edge nothing changes, so the preview isn't opened again.
    const int target = std::clamp(m_focusedIndex + step, 0, int(channels().size()) - 1);
    if (target == m_focusedIndex)
        return;
    focusRow(target, true);
    openPreview(channels()[target]);
    emit scrollToFocused();
}

void LiveTvScreen::focusRow(int index, bool resetWindow)
{
    // The index isn't checked here: it must be a valid row, because channels()[index] is read
    // below.
    setFocus(index, kProgrammeOnNow);
    if (resetWindow)
        setWindowStart(floor30(now()));
    ensureEpg(channels()[index]);
}

// Channel numbers ---------------------------------------------------------------

void LiveTvScreen::onDigit(QChar digit)
{
    m_numberBuffer.append(digit);
    // Only the last four digits count: typing 5 after 1234 leaves 2345. Each digit also restarts
    // the wait before the number is taken.
    if (m_numberBuffer.size() > 4)
        m_numberBuffer = m_numberBuffer.right(4);
    emit numberBufferChanged();
    m_numberTimer.start(m_timings.numberCommit);
}

void LiveTvScreen::commitNumber()
{
    // This can be called before the timer runs out, and a timer left running would commit a second
    // time.
    m_numberTimer.stop();
    bool ok = false;
    const int number = m_numberBuffer.toInt(&ok);
    // Emptied before the number is judged, so the next digit starts afresh even after a wrong one.
    // An empty buffer fails toInt() and ends quietly.
    m_numberBuffer.clear();
    emit numberBufferChanged();
    if (!ok)
        return;
    // Numbers count from 1 and rows from 0: 12 means row 11, and 0 gives -1 and is refused.
    if (number - 1 < 0 || number - 1 >= channels().size()) {
        notify(QStringLiteral("No channel %1").arg(number)); // rather than nothing at all
        return;
    }
    focusRow(number - 1, false); // the time window stays
    openPreview(channels()[number - 1], m_fullscreen);
    emit scrollToFocused();
}

// Favourites and locks ------------------------------------------------------------

void LiveTvScreen::toggleFavorite(const Channel& channel)
{
    // Read before the toggle, since the message at the end depends on the earlier state.
    const bool wasFavorite = m_services.store->isFavorite(channel.id);
    m_services.store->toggleFavorite(
        {channel.id, ContentKind::Channel, channel.name, channel.logoUrl});
    // In Favorites the row itself appears or goes, so the list is built again and the focus
    // returns to its first row. In other categories only the star changes.
    if (m_selectedCategory < categories().size() &&
        categories()[m_selectedCategory].id == kFavoritesId)
        selectCategory(m_selectedCategory);
    else
        m_rows.refreshChannel(channel.id, {GuideRowModel::FavoriteRole});
    emit channelMenuChanged();
    emit detailChanged(); // its star
    if (!m_closed)
        notify(wasFavorite ? QStringLiteral("Removed from Favorites")
                           : QStringLiteral("Added to Favorites"));
}

void LiveTvScreen::toggleFavoriteFocused()
{
    if (const std::optional<Channel> channel = focusedChannel())
        toggleFavorite(*channel);
}

QCoro::Task<> LiveTvScreen::toggleCategoryLock(int index)
{
    if (index < 0 || index >= categories().size() ||
        CategoryListModel::isPseudo(categories()[index]))
        co_return;
    QPointer<LiveTvScreen> self(this);
    const Category category = categories()[index];
    QCoro::Task<std::optional<bool>> toggling =
        m_services.pins->toggleLock(LockKind::LiveCategory, category.id);
    const std::optional<bool> locked = co_await std::move(toggling);
    // An empty result means there is no new lock state to show, so neither the row nor a message
    // follows. Otherwise the value says whether the category is now locked.
    if (!locked || !self || m_closed)
        co_return;
    m_categoryModel.refreshRow(index, {CategoryListModel::LockedRole});
    notify(category.name + (*locked ? QStringLiteral(" locked") : QStringLiteral(" unlocked")));
}

} // namespace velmora
