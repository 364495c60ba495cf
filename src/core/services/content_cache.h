#pragma once

#include "catalogue_records.h"
#include "content_kind.h"

#include <optional>

namespace velmora {

// The three category lists (of channels, movies and series), kept for the run so that moving
// between screens does not fetch them again. Screens reach them through XtreamService's cached
// calls; only the lists are kept here.
class ContentCache
{
public:
    static ContentCache* instance();

    const std::optional<QList<Category>>& categories(ContentKind kind) const;
    void setCategories(ContentKind kind, QList<Category> list);
    // The provider's live category live TV showed last (empty: none yet):
    // multiview's picker offers it, however multiview was opened.
    const QString& shownLiveCategory() const { return m_shownLiveCategory; }
    void setShownLiveCategory(QString id) { m_shownLiveCategory = std::move(id); }
    void clear();

private:
    std::optional<QList<Category>> m_lists[3];
    QString m_shownLiveCategory;
};

} // namespace velmora
