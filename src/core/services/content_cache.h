#pragma once

#include "catalogue_records.h"

namespace velmora {

// The three category lists, kept for the run so that moving between screens
// does not fetch them again.
class ContentCache
{
public:
    static ContentCache* instance();

    std::optional<QList<Category>> liveCategories;
    std::optional<QList<Category>> vodCategories;
    std::optional<QList<Category>> seriesCategories;

    void clear();
};

} // namespace velmora
