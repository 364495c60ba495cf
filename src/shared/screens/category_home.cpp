/*
 * Fills the category rows from the cached categories, filtered by the stored preferences, and
 * starts the search index whether or not the list arrived.
 */
#include "category_home.h"

#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "shared/shown_lists.h"

#include <QPointer>

namespace velmora {

CategoryHome::CategoryHome(ContentKind kind, QObject* parent) : Screen(parent), m_kind(kind) {}

QCoro::Task<> CategoryHome::loadData()
{
    QPointer<CategoryHome> self(this);
    // Copied before the await, since the last call runs even when the screen is gone, and
    // m_services with it.
    XtreamService* catalogue = m_services.catalogue;
    try {
        QCoro::Task<QList<Category>> fetching = catalogue->cachedCategories(m_kind);
        QList<Category> list = co_await std::move(fetching);
        if (self)
            m_categories.setCategories(
                shownCategories(std::move(list), *m_services.store->prefs()));
    } catch (const std::exception&) {
        // No rows: the continue-watching row still shows.
    }
    if (self) {
        m_loading = false;
        emit loadingChanged();
    }
    catalogue->ensureSearchIndex(); // runs on in the background
}

} // namespace velmora
