/*
 * Turns typed text into the list of movies and series a search shows. The asynchronous search
 * waits for the index and then joins the path of the immediate one: trim the text, match it
 * against both indexes, convert the hits. No state is kept here, so what can be found depends on
 * what XtreamService has indexed.
 */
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
    // A blank query ends before the wait, so it never sets off an index build.
    if (query.trimmed().isEmpty())
        co_return SearchResults{};
    co_await XtreamService::instance()->ensureSearchIndex();
    co_return searchIndexed(query);
}

SearchResults SearchService::searchIndexed(const QString& query) const
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return {};
    const XtreamService* xtream = XtreamService::instance();
    return resultsOf(
        index::search(xtream->vodIndex(), xtream->seriesIndex(), trimmed.toStdString()));
}

SearchResults SearchService::resultsOf(const std::vector<index::Hit>& hits)
{
    SearchResults results;
    results.items.reserve(qsizetype(hits.size()));
    for (const index::Hit& hit : hits) {
        const index::RowView row = hit.row;
        const bool movie = hit.kind == index::Kind::Movies;
        SearchResultItem item;
        item.id = utf8Text(row[0]);
        // Rows may be short, so columns after the id are read only when present: a row of three
        // gives a title but no poster.
        item.title = row.size() > 2 ? utf8Text(row[2]) : QString();
        item.kind = movie ? ContentKind::Movie : ContentKind::Series;
        if (row.size() > 3 && !row[3].empty())
            item.posterUrl = utf8Text(row[3]);
        if (movie && row.size() > 4)
            item.streamUrl = QString::fromStdString(row.streamUrl());
        results.items.append(item);
    }
    return results;
}

} // namespace velmora
