/*
 * Feeds two flat lists to QML, the settings tiles and the rows of a picker, each handed over whole
 * by its setter. The tile model compares the new list with the one it holds and either updates
 * rows in place or resets; the picker model resets each time. Section edges and the chosen mark
 * are not stored per row but worked out on reading.
 */
#include "settings_models.h"

namespace velmora {

int SettingsTileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant SettingsTileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const qsizetype row = index.row();
    const SettingsTile& tile = m_tiles[row];
    switch (role) {
    case SectionRole:
        return tile.section;
    case IconRole:
        return tile.icon;
    case TitleRole:
        return tile.title;
    case SubtitleRole:
        return tile.subtitle;
    case DangerRole:
        return tile.danger;
    case FirstRole:
        // Relies on the tiles of one section lying next to each other: with sections Content,
        // Playback, Playback, row 1 is first and row 2 is last.
        return row == 0 || m_tiles[row - 1].section != tile.section;
    case LastRole:
        return row + 1 == m_tiles.size() || m_tiles[row + 1].section != tile.section;
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsTileModel::roleNames() const
{
    return {{SectionRole, "section"},   {IconRole, "iconName"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {DangerRole, "danger"}, {FirstRole, "first"},
            {LastRole, "last"}};
}

void SettingsTileModel::setTiles(QList<SettingsTile> tiles)
{
    // Rows count as the same when their actions match in order. The sizes are compared first
    // because std::equal reads m_tiles as far as the new list goes.
    const bool sameRows = tiles.size() == m_tiles.size() &&
                          std::equal(tiles.begin(), tiles.end(), m_tiles.begin(),
                                     [](const SettingsTile& a, const SettingsTile& b) {
                                         return a.action == b.action;
                                     });
    if (!sameRows) {
        beginResetModel();
        m_tiles = std::move(tiles);
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < tiles.size(); ++row) {
        if (tiles[row] == m_tiles[row])
            continue;
        m_tiles[row] = tiles[row];
        // Announces this row alone, which is enough for its neighbours' first and last marks as
        // long as an action keeps its section.
        emit dataChanged(index(int(row)), index(int(row)));
    }
}

int SettingsChoiceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_choices.size());
}

QVariant SettingsChoiceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_choices.size())
        return {};
    switch (role) {
    case LabelRole:
        return m_choices[index.row()].label;
    case DetailRole:
        return m_choices[index.row()].detail;
    case ChosenRole:
        // With m_chosen at -1 no row matches, so none is marked.
        return index.row() == m_chosen;
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsChoiceModel::roleNames() const
{
    return {{LabelRole, "label"}, {ChosenRole, "chosen"}, {DetailRole, "detail"}};
}

void SettingsChoiceModel::setChoices(QList<Choice> choices, int chosen)
{
    // Rows and mark change inside one reset, so a view never pairs new rows with the old mark.
    beginResetModel();
    m_choices = std::move(choices);
    m_chosen = chosen;
    endResetModel();
    emit chosenChanged();
}

} // namespace velmora
