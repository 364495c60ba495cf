#include "lazy_category_row.h"

#include "core/router/route_table.h"
#include "core/services/auth_service.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "shared/services/pin_gate.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

namespace velmora {

namespace {

// Raised whenever the cache is emptied: an answer asked for before that is
// another account's (or an old playlist's) and is not kept.
int& rowCacheGeneration()
{
    static int generation = 0;
    return generation;
}

QHash<QString, QList<ContentItem>>& rowCache()
{
    static QHash<QString, QList<ContentItem>> cache;
    // The rows are the signed-in account's: another account never sees them.
    static const QMetaObject::Connection dropped =
        QObject::connect(AuthService::instance(), &AuthService::accountChanged,
                         [] { LazyCategoryRow::clearCache(); });
    return cache;
}

} // namespace

LazyCategoryRow::LazyCategoryRow(QObject* parent)
    : QObject(parent), m_services(Services::instances())
{
    m_items.setLimit(kCardsInRow);
}

void LazyCategoryRow::setInputs(QString catId, QString title, ContentKind type)
{
    m_catId = std::move(catId);
    m_title = std::move(title);
    m_type = type;
    emit inputsChanged();
}

void LazyCategoryRow::clearCache()
{
    rowCache().clear();
    ++rowCacheGeneration();
}

bool LazyCategoryRow::cached(const QString& key)
{
    return rowCache().contains(key);
}

void LazyCategoryRow::start()
{
    if (m_services.store->isCatLocked(categoryLock(m_type), m_catId) &&
        !m_services.store->isCatUnlocked(categoryLock(m_type), m_catId)) {
        setLocked(true);
        return;
    }
    startLoad();
}

void LazyCategoryRow::startLoad()
{
    if (const auto hit = rowCache().constFind(cacheKey()); hit != rowCache().constEnd()) {
        show(*hit);
        return;
    }
    XtreamService* catalogue = m_services.catalogue;
    if (catalogue->indexReady()) {
        const QList<ContentItem> items = catalogue->itemsForCategory(
            m_catId, m_type == ContentKind::Series ? index::Kind::Series : index::Kind::Movies,
            kCardsInRow);
        rowCache().insert(cacheKey(), items);
        show(items);
        return;
    }
    load();
    catalogue->ensureSearchIndex(); // rows made once it is ready read it
}

// The answer is cached even when the row is gone by then: the next row of
// this category shows it at once. A failure caches nothing, so the next row
// asks again; this one takes no space.
QCoro::Task<> LazyCategoryRow::load()
{
    QPointer<LazyCategoryRow> self(this);
    XtreamService* catalogue = m_services.catalogue;
    const QString key = cacheKey();
    const int generation = rowCacheGeneration();
    QList<ContentItem> items;
    try {
        QCoro::Task<QList<ContentItem>> fetching = m_type == ContentKind::Series
                                                       ? catalogue->getSeriesList(m_catId)
                                                       : catalogue->getVodStreams(m_catId);
        items = co_await std::move(fetching);
        // Only what a row shows is kept: a run that passes every category of
        // a large provider would otherwise hold its whole catalogue here.
        if (items.size() > kCardsInRow)
            items.resize(kCardsInRow);
        if (generation == rowCacheGeneration())
            rowCache().insert(key, items);
    } catch (const std::exception&) {
        items.clear();
    }
    if (self)
        self->show(std::move(items));
}

void LazyCategoryRow::show(QList<ContentItem> items)
{
    m_items.setItems(std::move(items));
    m_loaded = true;
    emit stateChanged();
}

void LazyCategoryRow::setLocked(bool locked)
{
    m_locked = locked;
    if (locked) {
        m_loaded = false;
        m_items.setItems({});
    }
    emit stateChanged();
}

QCoro::Task<> LazyCategoryRow::unlock()
{
    QPointer<LazyCategoryRow> self(this);
    QCoro::Task<bool> unlocking = m_services.pins->ensureUnlocked(categoryLock(m_type), m_catId);
    const bool allowed = co_await std::move(unlocking);
    if (!self || !allowed)
        co_return;
    setLocked(false);
    startLoad();
}

QCoro::Task<> LazyCategoryRow::toggleLock()
{
    QPointer<LazyCategoryRow> self(this);
    QCoro::Task<std::optional<bool>> toggling =
        m_services.pins->toggleLock(categoryLock(m_type), m_catId);
    const std::optional<bool> locked = co_await std::move(toggling);
    if (!self || !locked)
        co_return;
    setLocked(*locked);
    if (!*locked)
        startLoad();
}

void LazyCategoryRow::openItem(int row)
{
    if (const std::optional<ContentItem> item = m_items.at(row))
        m_services.navigator.push(contentDetailLocation(m_type, item->id));
}

void LazyCategoryRow::seeAll()
{
    m_services.navigator.push(BrowseArgs{m_type, m_catId, m_title}.toLocation());
}

} // namespace velmora
