#pragma once

#include "content_kind.h"
#include "core/catalogue_index/index_rows.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcorotask.h>

namespace velmora {

struct SearchResultItem
{
    QString id;
    QString title;
    ContentKind kind = ContentKind::Movie; // a movie or a series
    std::optional<QString> posterUrl;
    std::optional<QString> streamUrl;
};

struct SearchResults
{
    QList<SearchResultItem> items;
};

// Search over the whole catalogue index, without asking the provider. Titles
// match when they contain the query with case and accents set aside.
class SearchService
{
public:
    static SearchService* instance();

    // Waits for the index (building it when needed; that may fail), then
    // gives at most 500 movies followed by series, 1,000 hits in all.
    QCoro::Task<SearchResults> search(QString query);

    // The same over what is indexed now, without waiting: while a build is
    // under way, the lists it has finished (the movies before the series).
    SearchResults searchIndexed(const QString& query) const;

    // The index's hits as the screen shows them.
    static SearchResults resultsOf(const std::vector<index::Hit>& hits);
};

} // namespace velmora
