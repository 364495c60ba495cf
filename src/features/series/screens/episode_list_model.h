#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The episodes of one season as the detail page lists them.
class EpisodeListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the series detail page")

public:
    enum Role {
        EpisodeIdRole = Qt::UserRole + 1,
        NumberRole,
        TitleRole,
        StillRole,
        DurationRole,
        PlotRole,
        ResumeRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `resumeId`: the episode the user was watching, marked; empty for none.
    void setEpisodes(QList<Episode> episodes, const QString& resumeId);

private:
    QList<Episode> m_episodes;
    QString m_resumeId;
};

} // namespace velmora
