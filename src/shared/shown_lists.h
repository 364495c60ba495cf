#pragma once

#include "core/services/catalogue_records.h"
#include "core/services/store_records.h"

#include <QList>

namespace velmora {

class Preferences;
class XtreamSession;

// The categories a viewer is shown: "Hide adult categories" holds on every
// screen that lists them.
QList<Category> shownCategories(QList<Category> categories, const Preferences& prefs);

// A channel kept in the library (a favourite, a recent one) as the screens
// play it: its stream address is made for the signed-in account. The guide
// id and the archive are not kept; the caller completes them from the live
// list when it has one.
Channel keptChannel(const StoredItem& item, const XtreamSession& session);

} // namespace velmora
