/*
 * Presents the grid's cells to the view and reports which roles of which row changed. Replacing
 * the whole list resets the model, while one cell or a moved mark refreshes only the rows
 * concerned. The active and focused marks are row numbers kept apart from the cells, so they
 * survive a replacement of either sort.
 */
#include "multiview_cell_model.h"

#include "core/playback/video_engine.h"

namespace velmora {

int MultiviewCellModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant MultiviewCellModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const MultiviewCellState& cell = m_cells[index.row()];
    switch (role) {
    case EngineRole:
        return QVariant::fromValue(cell.engine);
    case NameRole:
        return cell.channel ? cell.channel->name : QString();
    case LogoRole:
        return cell.channel ? cell.channel->logoUrl.value_or(QString()) : QString();
    case KindRole:
        return kindName(cell.kind);
    case ActiveRole:
        return index.row() == m_active;
    case FocusedRole:
        return index.row() == m_focused;
    default:
        return {};
    }
}

QHash<int, QByteArray> MultiviewCellModel::roleNames() const
{
    return {{EngineRole, "engine"}, {NameRole, "name"},     {LogoRole, "logo"},
            {KindRole, "kind"},     {ActiveRole, "active"}, {FocusedRole, "focused"}};
}

QString MultiviewCellModel::kindName(MultiviewCellState::Kind kind)
{
    switch (kind) {
    case MultiviewCellState::Kind::Playing:
        return QStringLiteral("playing");
    case MultiviewCellState::Kind::Capped:
        return QStringLiteral("capped");
    case MultiviewCellState::Kind::Locked:
        return QStringLiteral("locked");
    case MultiviewCellState::Kind::Empty:
        // With no default label, a compiler can warn about a Kind added later and not handled
        // here.
        break;
    }
    return QStringLiteral("empty");
}

void MultiviewCellModel::setCells(QList<MultiviewCellState> cells)
{
    beginResetModel();
    m_cells = std::move(cells);
    endResetModel();
}

void MultiviewCellModel::setCell(int row, MultiviewCellState cell)
{
    if (row < 0 || row >= m_cells.size())
        return;
    m_cells[row] = std::move(cell);
    // The active and focused roles are left out because they depend on the row number, not on the
    // cell's content.
    changed(row, {EngineRole, NameRole, LogoRole, KindRole});
}

void MultiviewCellModel::moveMark(int& mark, int row, int role)
{
    // The mark is written before the signals, so a view that reads again at once gets the new
    // answer. Moving the focus from 2 to -1 refreshes row 2 alone, as changed() drops -1.
    const int old = std::exchange(mark, row);
    if (old == row)
        return;
    changed(old, {role});
    changed(row, {role});
}

void MultiviewCellModel::changed(int row, QList<int> roles)
{
    // Marks may lie outside the list, and index() would give an invalid index for them.
    if (row >= 0 && row < m_cells.size())
        emit dataChanged(index(row), index(row), roles);
}

} // namespace velmora
