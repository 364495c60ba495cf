#include "content_cache.h"

namespace velmora {

ContentCache* ContentCache::instance()
{
    static ContentCache* cache = new ContentCache();
    return cache;
}

void ContentCache::clear()
{
    liveCategories.reset();
    vodCategories.reset();
    seriesCategories.reset();
}

} // namespace velmora
