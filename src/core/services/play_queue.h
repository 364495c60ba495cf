#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace velmora {

// One episode waiting in the queue.
struct PlayItem
{
    QString url;
    QString title;
    QString contentId;
    QString sub; // "S1 E2 · Title"
    int season = 0;
    int episode = 0;
};

// The episodes of the season the user started from, so the player can go on
// to the next one. It never crosses into another season.
class PlayQueue
{
public:
    static PlayQueue* instance();

    void setSeries(std::optional<QString> ctitle, QList<PlayItem> items, std::optional<QString> key,
                   std::optional<QString> poster);
    // The item after the one with this id; none when the id is not queued or
    // is the last.
    std::optional<PlayItem> nextAfter(const QString& contentId) const;

    const QList<PlayItem>& items() const { return m_items; }
    const std::optional<QString>& key() const { return m_key; }
    const std::optional<QString>& ctitle() const { return m_ctitle; }
    const std::optional<QString>& poster() const { return m_poster; }

private:
    QList<PlayItem> m_items;
    std::optional<QString> m_key;
    std::optional<QString> m_ctitle;
    std::optional<QString> m_poster;
};

} // namespace velmora
