#pragma once

#include "catalogue_records.h"

#include <optional>

namespace velmora {

// The three category lists, kept for the run so that moving between screens
// does not fetch them again. Screens reach them through XtreamService's
// cached calls; only the lists are kept here.
class ContentCache
{
public:
    enum class Kind { Live, Vod, Series };

    static ContentCache* instance();

    const std::optional<QList<Category>>& categories(Kind kind) const;
    void setCategories(Kind kind, QList<Category> list);
    void clear();

private:
    std::optional<QList<Category>> m_lists[3];
};

} // namespace velmora
