/*
 * Prepares stored and fetched records for display: drops categories whose names count as adult
 * when the preference asks for it, and builds a channel from a stored item with the session's live
 * address.
 */
#include "shown_lists.h"

#include "core/services/local_store.h"
#include "core/services/xtream_session.h"

namespace velmora {

QList<Category> shownCategories(QList<Category> categories, const Preferences& prefs)
{
    if (prefs.hideAdult())
        categories.removeIf(
            [](const Category& category) { return LocalStore::isAdultName(category.name); });
    return categories;
}

Channel keptChannel(const StoredItem& item, const XtreamSession& session)
{
    return Channel{item.id,       item.name,    session.liveUrl(item.id),
                   item.imageUrl, std::nullopt, false};
}

} // namespace velmora
