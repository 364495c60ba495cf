#pragma once

#include "shared/screens/category_home.h"

#include <QtQml/qqmlregistration.h>

namespace velmora {

// "/series": Continue Watching for series, then a row per series category.
class SeriesHomeScreen : public velmora::CategoryHome
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

public:
    explicit SeriesHomeScreen(QObject* parent = nullptr) : CategoryHome(ContentKind::Series, parent)
    {}
};

} // namespace velmora
