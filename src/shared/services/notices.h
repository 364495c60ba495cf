#pragma once

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The short messages at the bottom of the window. Screens post them here; the
// root window's host shows them one after the other, over whatever page is
// on top, so a message outlives the screen that posted it.
class Notices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // How long a message stays when its sender names no time.
    static constexpr std::chrono::milliseconds kDefaultTime{4000};

    // (Not default-constructible, so that QML uses create() and shares instance().)
    explicit Notices(QObject* parent);
    static Notices* instance();
    static Notices* create(QQmlEngine*, QJSEngine*);

    // Whether a message with an action takes the keys while it shows: for
    // one that answers the user's own press (an "Undo", "Remind me"), so
    // that a remote reaches it; never for one that comes by itself. Such a
    // message may instead name the remote's Play key, which it takes alone
    // while it shows (a due reminder's "Watch"): the viewer's other keys go
    // on doing what they did.
    enum class Keys { Stay, ToAction, PlayKey };

    // Queues a message. With an action, the host shows a button labelled
    // `actionLabel` that runs `action` (at most once).
    int post(const QString& text, std::chrono::milliseconds time = kDefaultTime,
             const QString& actionLabel = {}, std::function<void()> action = {},
             Keys keys = Keys::Stay);

    // A message with two actions side by side ("Remind me", "Record"); it
    // takes the keys: Left and Right go between them.
    int postChoice(const QString& text, std::chrono::milliseconds time, const QString& firstLabel,
                   std::function<void()> first, const QString& secondLabel,
                   std::function<void()> second);

    // The host's answers: an action button was chosen (0 the first, 1 the
    // second), or the message left without one.
    Q_INVOKABLE void choose(int id, int which = 0);
    Q_INVOKABLE void dismiss(int id);

    // Runs `gone` when message `id` leaves without its action chosen (its
    // time ran out, or another key let it go): a deletion offered with
    // "Undo" is done then, however long the message waited in the queue.
    void whenDismissed(int id, std::function<void()> gone);

    // Messages with an action that have not been answered yet.
    int pendingActions() const { return int(m_actions.size()); }

signals:
    void posted(int id, const QString& text, int timeMs, const QString& actionLabel, bool takesKeys,
                bool byPlayKey, const QString& secondLabel);

private:
    int m_nextId = 1;
    QHash<int, std::function<void()>> m_actions;
    QHash<int, std::function<void()>> m_seconds; // the second actions of choices
    QHash<int, std::function<void()>> m_dismissals;
};

} // namespace velmora
