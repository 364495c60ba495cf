#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmora {

class VideoEngine;

// What one cell of the multiview grid shows.
struct MultiviewCellState
{
    // "empty": no channel ("+"); "playing": its engine plays the channel;
    // "capped": the account has no stream left for it; "locked": the channel
    // waits for the parental PIN.
    enum class Kind { Empty, Playing, Capped, Locked };

    Kind kind = Kind::Empty;
    std::optional<Channel> channel;
    VideoEngine* engine = nullptr; // owned by the screen; none for a cell that never plays
};

// The cells of the grid in order, with the one whose sound is on and the one
// the remote's focus ring is on.
class MultiviewCellModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MultiviewScreen")

public:
    enum Role {
        EngineRole = Qt::UserRole + 1,
        NameRole,
        LogoRole,
        KindRole,
        ActiveRole,
        FocusedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MultiviewCellState>& cells() const { return m_cells; }
    void setCells(QList<MultiviewCellState> cells);
    // One cell changed in place (another channel, unlocked).
    void setCell(int row, MultiviewCellState cell);
    void setActive(int row) { moveMark(m_active, row, ActiveRole); }
    // -1: the focus ring is on the top bar.
    void setFocused(int row) { moveMark(m_focused, row, FocusedRole); }

    static QString kindName(MultiviewCellState::Kind kind);

private:
    void moveMark(int& mark, int row, int role);
    void changed(int row, QList<int> roles);

    QList<MultiviewCellState> m_cells;
    int m_active = 0;
    int m_focused = 0;
};

} // namespace velmora
