/*
 * Holds the guide page's rows, filled in two steps: setRows resets the model with new channels,
 * then setCells puts programme cells into those rows by position without a reset.
 */
#include "epg_rows_model.h"

namespace velmora {

int EpgRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EpgRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const EpgRow& row = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return row.channel.name;
    case CellsRole:
        return row.cells;
    default:
        return {};
    }
}

QHash<int, QByteArray> EpgRowsModel::roleNames() const
{
    return {{NameRole, "name"}, {CellsRole, "cells"}};
}

void EpgRowsModel::setRows(QList<EpgRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void EpgRowsModel::setCells(const QList<QVariantList>& cells)
{
    // Cells match rows by index; if the lists differ in length, the extra rows keep their old
    // cells.
    for (qsizetype i = 0; i < m_rows.size() && i < cells.size(); ++i)
        m_rows[i].cells = cells[i];
    // With no rows the last index would be -1, so nothing is announced.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {CellsRole});
}

} // namespace velmora
