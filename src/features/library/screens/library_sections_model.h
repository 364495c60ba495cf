#pragma once

#include "core/services/store/recordings.h"
#include "core/services/store_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// What a tile of the library shows: a title's poster and name, or a
// recording's channel logo, title and when it was made (or why not).
struct LibraryTileEntry
{
    QString id;
    QString name;
    QString image;
    QString detail;
    bool recordingNow = false;
    bool operator==(const LibraryTileEntry&) const = default;
};

// The titles of one library row, as tiles.
class LibraryEntriesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library's sections")

public:
    enum Role { ItemIdRole = Qt::UserRole + 1, NameRole, ImageRole, DetailRole, RecordingNowRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LibraryTileEntry>& items() const { return m_items; }
    void setItems(const QList<LibraryTileEntry>& items);

private:
    QList<LibraryTileEntry> m_items;
};

// One library row: the favourites, a collection, the recordings made or the
// ones to come.
struct LibrarySection
{
    enum class Kind { Titles, Recordings, Scheduled };

    QString title;
    bool collection = false;
    QList<StoredItem> entries;
    Kind kind = Kind::Titles;
    QList<Recording> recordings{}; // for the two rows of recordings
    QList<LibraryTileEntry> recordingTiles{};
    // The tiles, as the row shows them.
    QList<LibraryTileEntry> tiles() const;
    int count() const { return int(kind == Kind::Titles ? entries.size() : recordings.size()); }
    bool operator==(const LibrarySection&) const = default;
};

// The rows of the library screen. A redraw that keeps the rows keeps their
// models, so the tile that has the keys keeps them.
class LibrarySectionsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library screen")

public:
    enum Role { TitleRole = Qt::UserRole + 1, CollectionRole, CountRole, EntriesRole, KindRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LibrarySection>& sections() const { return m_sections; }
    void setSections(QList<LibrarySection> sections);

private:
    QList<LibrarySection> m_sections;
    QList<LibraryEntriesModel*> m_entries; // one per section, owned
};

} // namespace velmora
