/*
 * Empties two caches in one call: the shared ContentCache and LazyCategoryRow's static one.
 */
#include "catalogue_caches.h"

#include "core/services/content_cache.h"
#include "shared/widgets/lazy_category_row.h"

namespace velmora {

void forgetKeptCatalogue()
{
    ContentCache::instance()->clear();
    LazyCategoryRow::clearCache();
}

} // namespace velmora
