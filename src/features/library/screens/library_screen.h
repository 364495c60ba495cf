#pragma once

#include "library_sections_model.h"
#include "shared/screens/screen.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <qcorotask.h>

namespace velmora {

// "/library": the recordings made and to come, the favourite movies and
// series, then every collection, as rows of tiles. Follows the store and the
// recordings, so a cloud pull or a recording that starts or ends while it
// shows is drawn at once.
class LibraryScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(velmora::LibrarySectionsModel* sections READ sections CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    // How long "Undo" is offered after a collection is deleted.
    static constexpr std::chrono::seconds kUndoTime{6};

    explicit LibraryScreen(QObject* parent = nullptr);

    LibrarySectionsModel* sections() { return &m_sections; }
    // No favourite and no collection.
    bool empty() const { return m_sections.sections().isEmpty(); }

    // Creates a collection; false when the trimmed name is empty.
    Q_INVOKABLE bool newCollection(const QString& name);
    // Deletes it at once and offers "Undo" for a while, which puts it back
    // where it was with its titles.
    Q_INVOKABLE void deleteCollection(const QString& name);
    // Opens the detail page of the title at `entry` of row `section`; a
    // favourite channel plays.
    Q_INVOKABLE void open(int section, int entry);
    // Takes the title out of that row (the favourites or the collection);
    // deletes a recording (with "Undo"), cancels one to come, forgets a
    // missed one.
    Q_INVOKABLE void remove(int section, int entry);
    // The hold menu of a tile: its action's label ("Remove", "Delete
    // recording", "Cancel recording"), and a line about it (when one to come
    // records, why one was missed), else "".
    Q_INVOKABLE QString menuAction(int section, int entry) const;
    Q_INVOKABLE QString menuNote(int section, int entry) const;

    // The rows the store holds now: the favourite titles and the favourite
    // channels, each when there is one, then every collection, empty ones too.
    static QList<LibrarySection> sectionsOf(const LocalStore& store);

signals:
    void emptyChanged();

protected:
    void watchServices() override;

private:
    void redraw();
    QList<LibrarySection> recordingSections() const;
    const StoredItem* entryAt(int section, int entry) const;
    const Recording* recordingAt(int section, int entry) const;
    void playRecording(const Recording& recording);
    QCoro::Task<> playChannel(StoredItem channel);

    LibrarySectionsModel m_sections;
};

} // namespace velmora
