#pragma once

#include "shared/widgets/category_home.h"

#include <QtQml/qqmlregistration.h>

namespace velmora {

// "/movies": Continue Watching, then a row per movie category.
class VodHomeScreen : public velmora::CategoryHome
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit VodHomeScreen(QObject* parent = nullptr)
        : CategoryHome(ContentCache::Kind::Vod, parent)
    {}
};

} // namespace velmora
