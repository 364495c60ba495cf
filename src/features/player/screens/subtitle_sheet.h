#pragma once

#include "core/services/subtitle_addon_service.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmora {

class Notices;
class PlayerScreen;

// The rows of the subtitle sheet, top to bottom: "Off", the stream's own
// tracks, the online search (its button, or its status), and the hits.
class SubtitleRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SubtitleSheet")

public:
    enum Role { KindRole = Qt::UserRole + 1, LabelRole, BadgeRole, SelectedRole, ChoosableRole };
    // "Off", one of the stream's tracks, the search button, the search's
    // status, one of its hits.
    enum class Kind { Off, Track, Search, Status, Hit };
    Q_ENUM(Kind)
    struct Row
    {
        Kind kind = Kind::Off;
        QString label;
        QString badge; // the hit's language in capitals
        bool selected = false;
        QString id; // the track's id
        int hit = -1;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    void setRows(QList<Row> rows);

private:
    QList<Row> m_rows;
};

// Subtitles off, one of the stream's own, or one found online: what the
// player's subtitle control opens. The online search runs at most once per
// opening; every failure ends in a status text, never an error.
class SubtitleSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::PlayerScreen* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(velmora::SubtitleRows* rows READ rows CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY searchChanged)
    Q_PROPERTY(bool searched READ searched NOTIFY searchChanged)
    Q_PROPERTY(QString status READ status NOTIFY searchChanged)

public:
    explicit SubtitleSheet(QObject* parent = nullptr);

    PlayerScreen* player() const { return m_player; }
    void setPlayer(PlayerScreen* player);
    SubtitleRows* rows() { return &m_rows; }
    bool busy() const { return m_busy; }
    bool searched() const { return m_searched; }
    QString status() const { return m_status; }
    const QList<OnlineSubtitle>& hits() const { return m_hits; }
    // Tests give their own.

    // A new opening: nothing of the last one is kept.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void choose(int row);
    // Whether Up and Down stop at the row (not at a status text).
    Q_INVOKABLE bool choosable(int row) const;
    // "title · language" of a stream's own track, or "Embedded ID".
    static QString trackLabel(const QVariantMap& track);

signals:
    void playerChanged();
    // The online search's state, set at once: running, done, what it says.
    void searchChanged();
    void closeRequested();

private:
    QCoro::Task<> searchOnline();
    QCoro::Task<> pick(OnlineSubtitle hit);
    void setState(bool busy, bool searched, const QString& status);
    void rebuildRows();

    QPointer<PlayerScreen> m_player;
    // The player's.
    SubtitleAddonService* m_service = nullptr;
    Notices* m_notices = nullptr;
    SubtitleRows m_rows;
    bool m_busy = false;
    bool m_searched = false;
    QString m_status;
    QList<OnlineSubtitle> m_hits;
    int m_opening = 0; // what an answer of an earlier opening must not touch
};

} // namespace velmora
