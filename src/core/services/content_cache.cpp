/*
 * Holds one optional list per content kind, indexed by the kind's enum value (Series is slot 2),
 * so an unfetched list stays distinct from an empty one.
 */
#include "content_cache.h"

namespace velmora {

ContentCache* ContentCache::instance()
{
    static ContentCache* cache = new ContentCache();
    return cache;
}

const std::optional<QList<Category>>& ContentCache::categories(ContentKind kind) const
{
    return m_lists[int(kind)];
}

void ContentCache::setCategories(ContentKind kind, QList<Category> list)
{
    m_lists[int(kind)] = std::move(list);
}

void ContentCache::clear()
{
    for (std::optional<QList<Category>>& list : m_lists)
        list.reset();
    m_shownLiveCategory.clear();
}

} // namespace velmora
