// The remote: the focus ring over the cells and the top bar, and the channel
// picker of one cell.
#include "core/services/content_cache.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "multiview_screen.h"
#include "shared/widgets/remote_keys.h"

#include <QPointer>

namespace velmora {

// Moves the ring and keeps the cell model's mark in step with the members; unchanged arguments
// emit nothing. Callers pass on the part they do not change, so the cell is remembered while the
// ring is in the bar.
void MultiviewScreen::setFocus(bool inBar, int cell, int button)
{
    if (inBar == m_focusInBar && cell == m_focusedCell && button == m_focusedButton)
        return;
    m_focusInBar = inBar;
    m_focusedCell = cell;
    m_focusedButton = button;
    m_cells.setFocused(focusedCell());
    emit focusChanged();
}

void MultiviewScreen::focusCell(int cell)
{
    if (cell >= 0 && cell < m_cellCount)
        setFocus(false, cell, m_focusedButton);
}

// Arrows walk the grid; up from its first row reaches the top bar, on the
// button of the layout shown, and down from the bar returns to the cell left.
void MultiviewScreen::moveFocus(int key)
{
    // One more than the layouts, because button 0 leaves the screen and the layout at index i sits
    // on button i + 1.
    const int buttons = int(layouts().size()) + 1;
    if (m_focusInBar) {
        if (key == Qt::Key_Left)
            setFocus(true, m_focusedCell, std::max(0, m_focusedButton - 1));
        else if (key == Qt::Key_Right)
            setFocus(true, m_focusedCell, std::min(buttons - 1, m_focusedButton + 1));
        else if (key == Qt::Key_Down)
            setFocus(false, m_focusedCell, m_focusedButton);
        return;
    }
    const int cols = columns();
    const int cell = m_focusedCell;
    int next = cell;
    // Cells are numbered row by row. With 6 cells in 3 columns, Right from cell 2 stays there,
    // Down from 2 gives 5 and Up from 5 gives 2. The checks against m_cellCount keep the ring off
    // places that have no cell.
    if (key == Qt::Key_Left && cell % cols > 0)
        next = cell - 1;
    else if (key == Qt::Key_Right && cell % cols < cols - 1 && cell + 1 < m_cellCount)
        next = cell + 1;
    else if (key == Qt::Key_Down && cell + cols < m_cellCount)
        next = cell + cols;
    else if (key == Qt::Key_Up && cell >= cols)
        next = cell - cols;
    else if (key == Qt::Key_Up)
        return setFocus(true, cell, int(layouts().indexOf(m_cellCount)) + 1);
    setFocus(false, next, m_focusedButton);
}

bool MultiviewScreen::handleKey(int key, bool autoRepeat)
{
    if (m_closed)
        return false;
    // Tested before the picker takes the other keys, so Back closes an open picker first and only
    // a further press leaves the screen.
    if (RemoteKeys::isBack(key)) {
        if (autoRepeat)
            return true; // a held Back leaves once
        if (m_pickerCell >= 0)
            closePicker();
        else
            leave();
        return true;
    }
    if (m_pickerCell >= 0) {
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            movePickerRow(key == Qt::Key_Up ? -1 : 1);
        else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            movePickerRow(key == Qt::Key_PageUp ? -8 : 8);
        return true; // the picker takes every key while it is open
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        moveFocus(key);
        return true;
    default:
        break;
    }
    // A digit gives the sound to that cell.
    if (key >= Qt::Key_1 && key <= Qt::Key_9 && !autoRepeat) {
        // Key_1 stands for cell 0. A digit past the last cell, such as 7 with 4 cells, is taken
        // without any effect.
        const int cell = key - Qt::Key_1;
        if (cell < m_cellCount)
            tapCell(cell);
        return true;
    }
    return false;
}

void MultiviewScreen::pressOk()
{
    if (m_closed)
        return;
    // An open picker comes first, because the focus members still point at the cell beneath it.
    if (m_pickerCell >= 0) {
        pick(m_pickerRow);
    } else if (!m_focusInBar) {
        tapCell(m_focusedCell);
    } else if (m_focusedButton == 0) {
        leave();
    } else {
        changeLayout(layouts().at(m_focusedButton - 1).toInt());
    }
}

void MultiviewScreen::holdOk()
{
    if (!m_closed && m_pickerCell < 0 && !m_focusInBar)
        openPicker(m_focusedCell);
}

// The picker ------------------------------------------------------------------

void MultiviewScreen::openPicker(int cell)
{
    if (m_closed || m_loading || cell < 0 || cell >= m_cellCount)
        return;
    const std::optional<int> allowed = allowedStreams();
    // Cells count from 0: with 2 streams allowed, cells 0 and 1 can open the picker and cell 2
    // gets the notice. An empty value means no limit.
    if (allowed && cell >= *allowed) {
        notify(capText()); // that cell can never play on this account
        return;
    }
    focusCell(cell);
    m_pickerCell = cell;
    m_pickerRow = 0;
    emit pickerChanged();
    emit pickerRowChanged();
    // Not awaited: the picker shows at once, and its rows follow when the channels have arrived.
    fillPicker();
}

QCoro::Task<> MultiviewScreen::fillPicker()
{
    QPointer<MultiviewScreen> self(this);
    // Opening and closing the picker both raise the counter, so a fill that resumes with an older
    // number knows that its picker is gone and drops its result.
    const int generation = ++m_pickerGeneration;
    // A category that was fetched is kept in m_pickerCategory, so later openings rebuild the rows
    // without waiting; the favourites are read afresh each time.
    if (!m_pickerCategory) {
        m_pickerLoading = true;
        emit pickerChanged();
        std::optional<std::pair<QString, QList<Channel>>> found;
        try {
            const QString wanted =
                m_category.isEmpty() ? m_services.caches->shownLiveCategory() : m_category;
            std::optional<Category> category;
            if (!wanted.isEmpty()) {
                const auto& cached = m_services.caches->categories(ContentKind::Channel);
                const QList<Category> known = cached.value_or(QList<Category>());
                const auto it = std::find_if(known.begin(), known.end(),
                                             [&](const Category& c) { return c.id == wanted; });
                // The id alone is enough to fetch the channels, so a category absent from the
                // cached list only gets a general heading.
                category = it != known.end() ? *it : Category{wanted, QStringLiteral("Channels")};
            } else {
                QCoro::Task<std::optional<Category>> finding = firstLiveCategory();
                category = co_await std::move(finding);
            }
            if (self && category) {
                QCoro::Task<QList<Channel>> fetching = categoryChannels(category->id);
                QList<Channel> list = co_await std::move(fetching);
                found = std::pair(category->name, std::move(list));
            }
        } catch (const std::exception&) {
            // The favourites alone, and the category asked again next time.
        }
        if (!self || generation != m_pickerGeneration)
            co_return;
        m_pickerCategory = found;
        m_pickerLoading = false;
    }
    QList<ChannelPickModel::Entry> entries;
    for (const Channel& channel : favoriteChannels())
        entries.append({channel, QStringLiteral("Favorites")});
    if (m_pickerCategory)
        for (const Channel& channel : m_pickerCategory->second)
            entries.append({channel, m_pickerCategory->first});
    // m_channels can be shorter than the grid, so a cell past its end has no current channel to
    // mark.
    const QString current =
        m_pickerCell < m_channels.size() ? m_channels[m_pickerCell].id : QString();
    m_picks.setEntries(entries, current);
    m_pickerRow = m_picks.currentRow();
    emit pickerChanged();
    emit pickerRowChanged();
}

void MultiviewScreen::movePickerRow(int by)
{
    const int last = m_picks.rowCount() - 1;
    // With an empty list last is -1; the inner max keeps the upper bound at 0, since std::clamp
    // needs bounds in order. Otherwise the row stops at the ends: -8 from row 3 gives 0.
    const int row = std::clamp(m_pickerRow + by, 0, std::max(0, last));
    if (row != m_pickerRow) {
        m_pickerRow = row;
        emit pickerRowChanged();
    }
}

void MultiviewScreen::closePicker()
{
    if (m_pickerCell < 0)
        return;
    // Without this, a fill still waiting for its channels would write its rows and selection after
    // the picker had closed.
    ++m_pickerGeneration;
    m_pickerCell = -1;
    m_pickerLoading = false;
    emit pickerChanged();
}

// The chosen channel goes to the picker's cell. Shown in another cell
// already, it swaps places with what this cell showed: no channel takes two
// of the account's streams.
void MultiviewScreen::pick(int row)
{
    const int cell = m_pickerCell;
    if (cell < 0 || row < 0 || row >= m_picks.rowCount() || m_pickerLoading)
        return;
    const Channel chosen = m_picks.entries()[row].channel;
    closePicker();
    // Blank channels fill the gap up to this cell so that it can be assigned; stateOf treats an
    // empty id as a cell without a channel.
    while (m_channels.size() <= cell)
        m_channels.append(Channel{});
    int other = -1;
    for (int i = 0; i < m_cellCount && i < m_channels.size(); ++i)
        if (i != cell && m_channels[i].id == chosen.id)
            other = i;
    if (m_channels[cell].id == chosen.id)
        return;
    // Has to run before the cell is overwritten. With A in cell 0 and B in cell 2, picking B for
    // cell 0 leaves B in 0 and A in 2. A blank cell hands over its blank, which empties the other
    // one.
    if (other >= 0)
        m_channels[other] = m_channels[cell];
    m_channels[cell] = chosen;
    // startCell reads the state from the model, so setCell comes first. other is -1 when nothing
    // was swapped. Without engines, as while the grid is covered, only m_channels changes, and
    // buildPlayers uses it later.
    for (int changed : {cell, other}) {
        if (changed < 0 || changed >= int(m_players.size()))
            continue;
        m_cells.setCell(changed, stateOf(changed));
        startCell(changed);
    }
    // Comes last because startCell sets the volumes by the previous active cell; this moves the
    // sound to the cell just filled.
    setActive(cell);
}

void MultiviewScreen::leave()
{
    m_services.navigator.back(QString());
}

} // namespace velmora
