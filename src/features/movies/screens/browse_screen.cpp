/*
 * Fetches one category of movies or series, fills the grid's model with it and opens the detail
 * page of a chosen row. The arguments have to be set before load runs, since it reads the kind and
 * the category from members. The kind also decides the detail route and the page that Back falls
 * back to.
 */
#include "browse_screen.h"

#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/services/xtream_service.h"

#include <QPointer>

namespace velmora {

BrowseScreen::BrowseScreen(QObject* parent) : Screen(parent) {}

void BrowseScreen::setBrowseArgs(const BrowseArgs& args)
{
    m_type = args.type;
    m_catId = args.catId;
    m_title = args.title;
    emit argsChanged();
}

QCoro::Task<> BrowseScreen::load()
{
    // The screen may be destroyed while the request is pending; the pointer then turns null and no
    // member is touched.
    QPointer<BrowseScreen> self(this);
    XtreamService* catalogue = m_services.catalogue;
    LoadFailure failure;
    try {
        QCoro::Task<QList<ContentItem>> fetching = m_type == ContentKind::Series
                                                       ? catalogue->getSeriesList(m_catId)
                                                       : catalogue->getVodStreams(m_catId);
        QList<ContentItem> items = co_await std::move(fetching);
        if (self)
            m_items.setItems(std::move(items));
    } catch (const std::exception& error) {
        // A category with no titles is "Nothing here"; a failure says what failed.
        failure = LoadFailure::of(error, QStringLiteral("Nothing here"));
    }
    if (self) {
        m_failure = failure;
        m_loading = false;
        emit loadingChanged();
    }
}

void BrowseScreen::retry()
{
    // One request at a time: m_loading starts out true, so this has an effect only after load has
    // finished.
    if (m_loading)
        return;
    m_loading = true;
    m_failure = {};
    emit loadingChanged();
    load();
}

void BrowseScreen::openItem(int row)
{
    if (const std::optional<ContentItem> item = m_items.at(row))
        m_services.navigator.push(contentDetailLocation(m_type, item->id));
}

void BrowseScreen::back()
{
    m_services.navigator.back(m_type == ContentKind::Series ? QStringLiteral("/series")
                                                            : QStringLiteral("/movies"));
}

} // namespace velmora
