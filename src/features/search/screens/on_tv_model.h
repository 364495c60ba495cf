#pragma once

#include "on_tv_hits.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The "On TV" hits of a search as the search page lists them.
class OnTvModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SearchScreen")

public:
    enum Role {
        GroupRole = Qt::UserRole + 1, // "On now", "Later today"…
        TitleRole,
        ChannelRole,
        NumberRole,
        LogoRole,
        TimeRole,
        OnNowRole,
        CatchupRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<OnTvHit>& hits() const { return m_hits; }
    // `now` and the clock are those the times are written with.
    void setHits(QList<OnTvHit> hits, const QDateTime& now, bool use24h);

private:
    QList<OnTvHit> m_hits;
    QStringList m_times;
};

} // namespace velmora
