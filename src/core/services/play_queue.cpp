/*
 * Holds one list of episodes for the whole program, replaced as a whole by each setSeries() call,
 * and finds the successor of a content id by scanning it.
 */
#include "play_queue.h"

namespace velmora {

PlayQueue* PlayQueue::instance()
{
    static PlayQueue queue;
    return &queue;
}

void PlayQueue::setSeries(std::optional<QString> ctitle, QList<PlayItem> items,
                          std::optional<QString> key, std::optional<QString> poster)
{
    m_ctitle = std::move(ctitle);
    m_items = std::move(items);
    m_key = std::move(key);
    m_poster = std::move(poster);
}

std::optional<PlayItem> PlayQueue::nextAfter(const QString& contentId) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // With a repeated id, the first occurrence decides.
        if (m_items[i].contentId == contentId)
            return i + 1 < m_items.size() ? std::optional(m_items[i + 1]) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace velmora
