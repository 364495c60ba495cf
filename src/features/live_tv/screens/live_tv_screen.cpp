// Categories, channels, moving, channel numbers, favourites and locks.
#include "live_tv_screen.h"

#include "core/services/content_cache.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/pin_gate.h"

#include <QPointer>

namespace velmora {

namespace {

const QString kFavorites = QStringLiteral("favorites");
const QString kRecent = QStringLiteral("recent");

bool isPseudo(const Category& category)
{
    return category.id == kFavorites || category.id == kRecent;
}

} // namespace

LiveTvScreen::LiveTvScreen(QObject* parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    m_windowStart = floor30(now());
    connect(this, &LiveTvScreen::changed, this, [this] { ++m_revision; }, Qt::DirectConnection);
    m_previewTimer.setSingleShot(true);
    connect(&m_previewTimer, &QTimer::timeout, this, [this] {
        if (const std::optional<Channel> channel = std::exchange(m_pendingPreview, std::nullopt))
            startPreviewOf(*channel);
    });
    m_numberTimer.setSingleShot(true);
    connect(&m_numberTimer, &QTimer::timeout, this, &LiveTvScreen::commitNumber);
    connect(&m_reminderTimer, &QTimer::timeout, this, &LiveTvScreen::checkReminders);
}

LiveTvScreen::~LiveTvScreen()
{
    close();
}

LocalStore* LiveTvScreen::store() const
{
    return m_store ? m_store : LocalStore::instance();
}

PinGate* LiveTvScreen::gate() const
{
    return m_gate ? m_gate : PinGate::instance();
}

Notices* LiveTvScreen::notices() const
{
    return m_notices ? m_notices : Notices::instance();
}

// The screen's own short messages.
void LiveTvScreen::notify(const QString& text)
{
    using namespace std::chrono_literals;
    notices()->post(text, 1200ms);
}

bool LiveTvScreen::pseudoSelected() const
{
    return m_selectedCategory < m_categories.size() && isPseudo(m_categories[m_selectedCategory]);
}

void LiveTvScreen::open()
{
    m_windowStart = floor30(now());
    m_reminderTimer.start(m_timings.reminderCheck);
    loadCategories();
}

void LiveTvScreen::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_previewTimer.stop();
    m_numberTimer.stop();
    m_reminderTimer.stop();
    m_menuChannel.reset();
    if (m_reorder) {
        m_reorder.reset();
        emit reorderChanged();
    }
    m_fullscreen = false;
    m_engine.reset();
    emit engineChanged();
}

QDateTime LiveTvScreen::floor30(const QDateTime& time)
{
    const QTime clock = time.time();
    return QDateTime(time.date(), QTime(clock.hour(), clock.minute() < 30 ? 0 : 30),
                     time.timeSpec());
}

QVariantList LiveTvScreen::categoryList() const
{
    QVariantList list;
    for (const Category& category : m_categories) {
        const bool pseudo = isPseudo(category);
        list.append(QVariantMap{
            {QStringLiteral("id"), category.id},
            {QStringLiteral("name"), category.name},
            {QStringLiteral("pseudo"), pseudo},
            {QStringLiteral("locked"),
             !pseudo && store()->isCatLocked(QStringLiteral("live"), category.id)}});
    }
    return list;
}

// Loading and selecting ---------------------------------------------------------

QCoro::Task<> LiveTvScreen::loadCategories()
{
    QPointer<LiveTvScreen> self(this);
    std::optional<QList<Category>> provider = ContentCache::instance()->liveCategories;
    if (!provider) {
        try {
            QCoro::Task<QList<Category>> fetching = XtreamService::instance()->getLiveCategories();
            provider = co_await std::move(fetching);
            ContentCache::instance()->liveCategories = provider;
        } catch (const std::exception&) {
            // No categories: the guide says there are no channels.
        }
    }
    if (!self || m_closed)
        co_return;
    if (!provider) {
        m_loading = false;
        emit changed();
        co_return;
    }
    const bool hideAdult = store()->pref(QStringLiteral("hideAdult"), false) == true;
    QList<Category> list{{kFavorites, QStringLiteral("★ Favorites")},
                         {kRecent, QStringLiteral("🕒 Recent")}};
    for (const Category& category : *provider)
        if (!hideAdult || !LocalStore::isAdultName(category.name))
            list.append(category);

    int start = 2;
    const bool hasFavoriteChannel
        = std::any_of(store()->favorites().begin(), store()->favorites().end(),
                      [](const StoredItem& item) { return item.kind == u"channel"; });
    if (store()->pref(QStringLiteral("resumeLast"), true) == true
        && !store()->recentChannels().isEmpty())
        start = 1;
    else if (hasFavoriteChannel || list.size() < 3)
        start = 0;

    m_categories = list;
    m_loading = false;
    emit changed();
    co_await selectCategory(start);
}

QCoro::Task<> LiveTvScreen::selectCategory(int index)
{
    if (index < 0 || index >= m_categories.size())
        co_return;
    QPointer<LiveTvScreen> self(this);
    const Category category = m_categories[index];
    const int generation = ++m_selectGeneration;

    if (isPseudo(category)) {
        m_selectedCategory = index;
        m_focusedIndex = 0;
        m_programIndex = 0;
        m_channelsLoading = false;
        m_channels = category.id == kFavorites ? favoriteChannels() : recentChannelsList();
        m_windowStart = floor30(now());
        emit channelsChanged();
    } else {
        QCoro::Task<bool> unlocking = gate()->ensureUnlocked(QStringLiteral("live"), category.id);
        const bool allowed = co_await std::move(unlocking);
        if (!self || m_closed || !allowed)
            co_return;
        m_selectedCategory = index;
        m_focusedIndex = 0;
        m_programIndex = 0;
        const bool cached = m_channelCache.contains(category.id);
        m_channelsLoading = !cached;
        emit changed();
        if (!cached) {
            QList<Channel> fetched;
            try {
                QCoro::Task<QList<Channel>> fetching
                    = XtreamService::instance()->getLiveStreams(category.id);
                fetched = co_await std::move(fetching);
            } catch (const std::exception&) {
                // Kept empty: the category is not asked again while the screen lives.
            }
            if (!self || m_closed)
                co_return;
            m_channelCache.insert(category.id, fetched);
        }
        if (generation != m_selectGeneration)
            co_return; // another category was chosen meanwhile
        m_channels = store()->applyChannelOrder<Channel>(
            category.id, m_channelCache.value(category.id),
            [](const Channel& channel) { return channel.id; });
        m_channelsLoading = false;
        m_windowStart = floor30(now());
        emit channelsChanged();
    }
    emit changed();
    if (!m_channels.isEmpty()) {
        ensureEpg(m_channels.first());
        openPreview(m_channels.first());
    }
}

QList<Channel> LiveTvScreen::fromStored(const QList<StoredItem>& items) const
{
    QList<Channel> channels;
    for (const StoredItem& item : items)
        channels.append(Channel{item.id, item.name, XtreamSession::instance()->liveUrl(item.id),
                                item.imageUrl, std::nullopt, false});
    return channels;
}

QList<Channel> LiveTvScreen::favoriteChannels() const
{
    QList<StoredItem> channels;
    for (const StoredItem& item : store()->favorites())
        if (item.kind == u"channel")
            channels.append(item);
    return fromStored(channels);
}

QList<Channel> LiveTvScreen::recentChannelsList() const
{
    return fromStored(store()->recentChannels());
}

std::optional<Channel> LiveTvScreen::focusedChannel() const
{
    if (m_focusedIndex < 0 || m_focusedIndex >= m_channels.size())
        return std::nullopt;
    return m_channels[m_focusedIndex];
}

// Moving ------------------------------------------------------------------------

void LiveTvScreen::moveCategory(int step)
{
    if (m_categories.isEmpty())
        return;
    const int target = std::clamp(m_selectedCategory + step, 0, int(m_categories.size()) - 1);
    if (target != m_selectedCategory)
        selectCategory(target);
}

void LiveTvScreen::moveChannel(int step)
{
    if (m_channels.isEmpty())
        return;
    const int target = std::clamp(m_focusedIndex + step, 0, int(m_channels.size()) - 1);
    if (target == m_focusedIndex)
        return;
    focusRow(target, true);
    openPreview(m_channels[target]);
    emit scrollToFocused();
}

void LiveTvScreen::focusRow(int index, bool resetWindow)
{
    m_focusedIndex = index;
    m_programIndex = 0;
    if (resetWindow)
        m_windowStart = floor30(now());
    emit changed();
    ensureEpg(m_channels[index]);
}

// Channel numbers ---------------------------------------------------------------

void LiveTvScreen::onDigit(QChar digit)
{
    m_numberBuffer.append(digit);
    if (m_numberBuffer.size() > 4)
        m_numberBuffer = m_numberBuffer.right(4);
    emit changed();
    m_numberTimer.start(m_timings.numberCommit);
}

void LiveTvScreen::commitNumber()
{
    m_numberTimer.stop();
    bool ok = false;
    const int number = m_numberBuffer.toInt(&ok);
    m_numberBuffer.clear();
    emit changed();
    if (!ok || number - 1 < 0 || number - 1 >= m_channels.size())
        return;
    focusRow(number - 1, false); // the time window stays
    openPreview(m_channels[number - 1], m_fullscreen);
    emit scrollToFocused();
}

// Favourites and locks ------------------------------------------------------------

void LiveTvScreen::toggleFavorite(const Channel& channel)
{
    const bool wasFavorite = store()->isFavorite(channel.id);
    store()->toggleFavorite({channel.id, QStringLiteral("channel"), channel.name, channel.logoUrl});
    if (m_selectedCategory < m_categories.size()
        && m_categories[m_selectedCategory].id == kFavorites)
        selectCategory(m_selectedCategory);
    else
        emit changed();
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
    if (index < 0 || index >= m_categories.size() || isPseudo(m_categories[index]))
        co_return;
    QPointer<LiveTvScreen> self(this);
    const Category category = m_categories[index];
    QCoro::Task<std::optional<bool>> toggling
        = gate()->toggleLock(QStringLiteral("live"), category.id);
    const std::optional<bool> locked = co_await std::move(toggling);
    if (!locked || !self || m_closed)
        co_return;
    emit changed();
    notify(category.name + (*locked ? QStringLiteral(" locked") : QStringLiteral(" unlocked")));
}

} // namespace velmora
