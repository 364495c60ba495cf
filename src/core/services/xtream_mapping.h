#pragma once

#include "catalogue_records.h"
#include "core/json/json.h"
#include "epg_entry.h"
#include "xtream_session.h"

namespace velmora::xtream {

// How the provider's loosely typed answers become records. Every field has a
// fallback; only a missing object or id where one is required throws
// FormatError.

Category categoryItem(const Json& element);
Channel liveItem(const Json& element, const XtreamSession& session);
ContentItem vodItem(const Json& element, const XtreamSession& session);
ContentItem seriesItem(const Json& element);

ContentItem vodDetail(const Json& answer, const QString& vodId, const XtreamSession& session);
SeriesDetail seriesDetail(const Json& answer, const QString& seriesId,
                          const XtreamSession& session);

EpgEntry epgListing(const Json& listing);

// A Base64 text decoded to UTF-8 text, or the text itself when it is not both.
QString b64(const Json& value);
// Seconds since the epoch as a local date-time; 1970 when the text is not a
// number. Throws FormatError beyond the range of a date-time.
QDateTime ts(const Json& value);

// Genres from "Drama, Crime / Thriller": split at "," and "/", pieces trimmed.
std::optional<QStringList> genresOf(const QString& text);
// The year from a release date written "2019-05-12".
std::optional<int> yearOf(const QString& text);

} // namespace velmora::xtream
