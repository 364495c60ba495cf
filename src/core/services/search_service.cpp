#include "search_service.h"

#include "on_worker.h"
#include "xtream_service.h"

namespace velmora {

SearchService* SearchService::instance()
{
    static SearchService* service = new SearchService();
    return service;
}

QCoro::Task<SearchResults> SearchService::search(QString query)
{
    SearchResults results;
    if (query.trimmed().isEmpty())
        co_return results;
    XtreamService* xtream = XtreamService::instance();
    co_await xtream->ensureSearchIndex();
    for (const index::Hit& hit :
         index::search(xtream->vodIndex(), xtream->seriesIndex(), query.toStdString())) {
        const index::RowView row = hit.row;
        SearchResultItem item;
        item.id = utf8Text(row[0]);
        item.title = row.size() > 2 ? utf8Text(row[2]) : QString();
        item.kind =
            hit.kind == index::Kind::Movies ? QStringLiteral("vod") : QStringLiteral("series");
        if (row.size() > 3 && !row[3].empty())
            item.posterUrl = utf8Text(row[3]);
        if (hit.kind == index::Kind::Movies && row.size() > 4)
            item.streamUrl = QString::fromStdString(row.streamUrl());
        results.items.append(item);
    }
    co_return results;
}

} // namespace velmora
