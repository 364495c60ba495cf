#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class LiveTvScreen;

// The guide's rows: one channel each, with its programmes in the time window.
// The channels are the model's own; what is drawn of them (focus, favourite,
// lock, programmes) is read from the screen when a row asks.
class GuideRowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live TV screen")

public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        ChannelIdRole,
        NameRole,
        LogoRole,
        FavoriteRole,
        LockedRole,
        ArchiveRole,
        FocusedRole,
        GuideLoadingRole,
        ProgrammesRole,
    };

    explicit GuideRowModel(const LiveTvScreen& screen);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Channel>& channels() const { return m_channels; }
    // A new list: every row is made again, and asks for its guide again.
    void setChannels(QList<Channel> channels);
    void refreshRow(int row, const QList<int>& roles);
    void refreshChannel(const QString& channelId, const QList<int>& roles);
    void refreshAll(const QList<int>& roles);

private:
    const LiveTvScreen& m_screen;
    QList<Channel> m_channels;
};

} // namespace velmora
