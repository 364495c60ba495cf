#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// One row of the TV guide page: a channel and the programme cells laid out
// on the page's time bar (x and width in pixels from its start).
struct EpgRow
{
    Channel channel;
    QVariantList cells; // maps with "title", "detail", "x", "width", "now"
};

class EpgRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by EpgScreen")

public:
    enum Role { NameRole = Qt::UserRole + 1, CellsRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<EpgRow>& rows() const { return m_rows; }
    void setRows(QList<EpgRow> rows);
    // New cells for every row, in place: the list keeps its position.
    void setCells(const QList<QVariantList>& cells);

private:
    QList<EpgRow> m_rows;
};

} // namespace velmora
