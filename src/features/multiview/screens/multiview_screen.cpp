// Loading the channels and running one engine per cell.
#include "multiview_screen.h"

#include "core/playback/immersive_mode.h"
#include "core/services/content_cache.h"
#include "core/services/local_store.h"
#include "core/services/recording_service.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"
#include "shared/shown_lists.h"

namespace velmora {

MultiviewScreen::MultiviewScreen(QObject* parent) : Screen(parent)
{
    m_cells.setCells(QList<MultiviewCellState>(m_cellCount));
    m_closingWatch.setSingleShot(true);
    m_closingWatch.setInterval(20);
    connect(&m_closingWatch, &QTimer::timeout, this, &MultiviewScreen::startWaitingCells);
}

MultiviewScreen::~MultiviewScreen()
{
    close();
}

void MultiviewScreen::open(QWindow* window)
{
    if (m_opened)
        return;
    m_opened = true;
    m_window = window;
    if (window)
        m_services.windowMode->enter(window);
    load();
}

void MultiviewScreen::close()
{
    if (m_closed)
        return;
    m_closed = true;
    ++m_pickerGeneration;
    disposePlayers();
    if (m_window)
        m_services.windowMode->leave(m_window);
}

QList<Channel> MultiviewScreen::favoriteChannels() const
{
    QList<Channel> list;
    for (const StoredItem& item : m_services.store->favorites())
        if (item.kind == ContentKind::Channel)
            list.append(keptChannel(item, *m_services.session));
    return list;
}

// The list kept for the run when there is one; otherwise asked for, and not
// kept (the screens that show categories keep their own).
QCoro::Task<std::optional<Category>> MultiviewScreen::firstLiveCategory()
{
    QList<Category> list;
    if (const auto& cached = m_services.caches->categories(ContentKind::Channel))
        list = *cached;
    else {
        QCoro::Task<QList<Category>> fetching = m_services.catalogue->getLiveCategories();
        list = co_await std::move(fetching);
    }
    list = shownCategories(std::move(list), *m_services.store->prefs());
    if (list.isEmpty())
        co_return std::nullopt;
    co_return list.first();
}

// A locked category gives nothing unless the PIN is given.
QCoro::Task<QList<Channel>> MultiviewScreen::categoryChannels(QString categoryId)
{
    QCoro::Task<bool> unlocking =
        m_services.pins->ensureUnlocked(LockKind::LiveCategory, categoryId);
    if (!co_await std::move(unlocking))
        co_return QList<Channel>();
    QCoro::Task<QList<Channel>> fetching = m_services.catalogue->getLiveStreams(categoryId);
    co_return co_await std::move(fetching);
}

QCoro::Task<> MultiviewScreen::load()
{
    QPointer<MultiviewScreen> self(this);
    QList<Channel> list = favoriteChannels();
    bool failed = false;
    if (list.isEmpty()) {
        try {
            QCoro::Task<std::optional<Category>> finding = firstLiveCategory();
            const std::optional<Category> first = co_await std::move(finding);
            if (!self || m_closed)
                co_return;
            if (first) {
                QCoro::Task<QList<Channel>> fetching = categoryChannels(first->id);
                list = co_await std::move(fetching);
                if (self && m_category.isEmpty())
                    m_pickerCategory = std::pair(first->name, list);
            }
        } catch (const std::exception&) {
            failed = true;
        }
    }
    if (!self || m_closed)
        co_return;
    m_loading = false;
    emit loadingChanged();
    if (failed)
        co_return; // no engines: every cell shows "+"
    m_channels = std::move(list);
    if (covered())
        m_buildWhenUncovered = true;
    else
        buildPlayers();
}

// A page over the grid (a reminder's channel, a title from the library) plays
// on the same account, which often allows one stream: every cell lets its
// stream go while covered and opens it again when the grid is back on top.
void MultiviewScreen::rest()
{
    if (m_closed || m_players.empty())
        return;
    m_buildWhenUncovered = true;
    disposePlayers();
}

void MultiviewScreen::resume()
{
    if (std::exchange(m_buildWhenUncovered, false) && !m_closed)
        buildPlayers();
}

std::optional<int> MultiviewScreen::allowedStreams() const
{
    // Some panels send 0 for an account without a limit. What records holds
    // streams of its own.
    const std::optional<int> max = m_services.session->maxConnections;
    if (!max || *max <= 0)
        return std::nullopt;
    return std::max(0, *max - m_services.recordings->activeCount());
}

QString MultiviewScreen::capText() const
{
    const std::optional<int> allowed = allowedStreams();
    if (!allowed)
        return {};
    const int max = *m_services.session->maxConnections;
    const QString limit = max == 1
                              ? QStringLiteral("Your account allows 1 stream at once")
                              : QStringLiteral("Your account allows %1 streams at once").arg(max);
    const int recording = max - *allowed;
    if (recording == 0)
        return limit;
    return limit + (recording == 1
                        ? QStringLiteral(", and a recording is using one")
                        : QStringLiteral(", and %1 recordings are using them").arg(recording));
}

int MultiviewScreen::columnsFor(int cellCount)
{
    return cellCount == 6 || cellCount == 9 ? 3 : 2;
}

QList<VideoEngine*> MultiviewScreen::players() const
{
    QList<VideoEngine*> list;
    for (const auto& engine : m_players)
        list.append(engine.get());
    return list;
}

MultiviewCellState MultiviewScreen::stateOf(int cell) const
{
    MultiviewCellState state;
    if (cell < int(m_players.size()))
        state.engine = m_players[cell].get();
    if (cell >= m_channels.size() || m_channels[cell].id.isEmpty())
        return state;
    const Channel& channel = m_channels[cell];
    state.channel = channel;
    const std::optional<int> allowed = allowedStreams();
    if (allowed && cell >= *allowed)
        state.kind = MultiviewCellState::Kind::Capped;
    else if (m_services.store->isCatLocked(LockKind::Channel, channel.id) &&
             !m_services.store->isCatUnlocked(LockKind::Channel, channel.id))
        state.kind = MultiviewCellState::Kind::Locked;
    else
        state.kind = MultiviewCellState::Kind::Playing;
    return state;
}

void MultiviewScreen::buildPlayers()
{
    disposePlayers();
    VideoEngine::Config config = m_engineConfig;
    config.demuxerBytes = kCellDemuxerBytes;
    for (int cell = 0; cell < m_cellCount; ++cell) {
        auto engine = std::make_unique<VideoEngine>(config);
        // A cell is drawn at a fraction of the screen: the lowest variant of
        // a stream that offers several, and the deblocking filter left out,
        // which costs a good part of the decoding and cannot be seen at that
        // size. One decoding thread per cell: nine engines with a thread per
        // core each only fought over the cores, and every thread holds frames
        // of its own (a tenth of the memory of nine cells).
        engine->setOption("hls-bitrate", QStringLiteral("min"));
        engine->setOption("vd-lavc-skiploopfilter", QStringLiteral("all"));
        engine->setOption("vd-lavc-fast", QStringLiteral("yes"));
        engine->setOption("vd-lavc-threads", QStringLiteral("1"));
        m_players.push_back(std::move(engine));
    }
    QList<MultiviewCellState> states;
    for (int cell = 0; cell < m_cellCount; ++cell)
        states.append(stateOf(cell));
    m_cells.setCells(states);
    m_cells.setActive(m_activeCell);
    for (int cell = 0; cell < m_cellCount; ++cell)
        startCell(cell);
}

// Opens the cell's channel when it may play; the sound only on the active cell.
void MultiviewScreen::startCell(int cell)
{
    if (cell >= int(m_players.size()))
        return;
    const MultiviewCellState& state = m_cells.cells().at(cell);
    VideoEngine* engine = m_players[cell].get();
    if (state.kind != MultiviewCellState::Kind::Playing) {
        engine->stop();
        m_openCells.remove(cell);
        return;
    }
    if (!m_openCells.contains(cell) && mustWaitForClosingStreams()) {
        if (!m_waitingCells.contains(cell))
            m_waitingCells.append(cell);
        m_closingWatch.start();
        return;
    }
    m_openCells.insert(cell);
    engine->setVolume(cell == m_activeCell ? 100 : 0);
    engine->setHolderName(
        QStringLiteral("multiview cell %1 (%2)").arg(cell + 1).arg(state.channel->name));
    engine->open(state.channel->streamUrl);
}

// Whether one more stream now could pass the account's limit, counting the
// streams of engines let go of that are not closed yet.
bool MultiviewScreen::mustWaitForClosingStreams()
{
    std::erase_if(m_closing, [](const Closing& closing) {
        return closing.player.expired() || closing.counts.hasExpired();
    });
    const std::optional<int> allowed = allowedStreams();
    return allowed && !m_closing.empty() &&
           qsizetype(m_closing.size()) + m_openCells.size() + 1 > *allowed;
}

void MultiviewScreen::startWaitingCells()
{
    const QList<int> waiting = std::exchange(m_waitingCells, {});
    for (int cell : waiting)
        if (!m_closed && cell < int(m_players.size()))
            startCell(cell);
}

void MultiviewScreen::disposePlayers()
{
    // The views let go of the engines before they go.
    QList<MultiviewCellState> states;
    for (int cell = 0; cell < m_cellCount; ++cell) {
        MultiviewCellState state = stateOf(cell);
        state.engine = nullptr;
        states.append(state);
    }
    m_cells.setCells(states);
    for (int cell : std::as_const(m_openCells))
        if (cell < int(m_players.size()))
            m_closing.push_back({m_players[cell]->handle(), QDeadlineTimer(kClosingGrace)});
    m_openCells.clear();
    m_waitingCells.clear();
    m_players.clear();
}

void MultiviewScreen::changeLayout(int count)
{
    if (!layouts().contains(count) || m_closed)
        return;
    m_cellCount = count;
    m_activeCell = 0;
    m_focusedCell = std::min(m_focusedCell, count - 1);
    emit layoutChanged();
    emit activeCellChanged();
    emit focusChanged();
    if (m_loading)
        m_cells.setCells(QList<MultiviewCellState>(m_cellCount));
    else
        buildPlayers();
    m_cells.setFocused(focusedCell());
}

void MultiviewScreen::setActive(int cell)
{
    if (cell < 0 || cell >= m_cellCount)
        return;
    if (m_activeCell != cell) {
        m_activeCell = cell;
        m_cells.setActive(cell);
        emit activeCellChanged();
    }
    applyVolumes();
}

void MultiviewScreen::applyVolumes()
{
    for (int cell = 0; cell < int(m_players.size()); ++cell)
        m_players[cell]->setVolume(cell == m_activeCell ? 100 : 0);
}

void MultiviewScreen::tapCell(int cell)
{
    if (cell < 0 || cell >= m_cellCount)
        return;
    focusCell(cell);
    if (cell < m_cells.cells().size() &&
        m_cells.cells()[cell].kind == MultiviewCellState::Kind::Locked)
        unlockCell(cell);
    else
        setActive(cell);
}

QCoro::Task<> MultiviewScreen::unlockCell(int cell)
{
    QPointer<MultiviewScreen> self(this);
    const QString id = m_cells.cells()[cell].channel->id;
    QCoro::Task<bool> unlocking = m_services.pins->ensureUnlocked(LockKind::Channel, id);
    const bool unlocked = co_await std::move(unlocking);
    if (!self || m_closed || !unlocked || cell >= m_cellCount || cell >= int(m_players.size()))
        co_return;
    m_cells.setCell(cell, stateOf(cell));
    startCell(cell);
    setActive(cell);
}

void MultiviewScreen::notify(const QString& text)
{
    using namespace std::chrono_literals;
    if (m_services.notices)
        m_services.notices->post(text, 2500ms);
}

} // namespace velmora
