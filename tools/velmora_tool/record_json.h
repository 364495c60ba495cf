#pragma once

#include "core/json/json.h"
#include "core/services/catalogue_records.h"
#include "core/services/epg_entry.h"
#include "core/services/xtream_mapping.h"

// The product's records as JSON, with the field names they have in the code,
// so that what the product made of an answer can be read and compared.
namespace velmora::tool {

Json toJson(const Category& category);
Json toJson(const Channel& channel);
Json toJson(const ContentItem& item);
Json toJson(const SeriesDetail& detail);
Json toJson(const EpgEntry& entry);
Json toJson(const xtream::AccountFacts& account);

} // namespace velmora::tool
