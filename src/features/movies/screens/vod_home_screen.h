#pragma once

#include "shared/screens/category_home.h"

#include <QtQml/qqmlregistration.h>

namespace velmora {

// "/movies": Continue Watching, then a row per movie category.
class VodHomeScreen : public velmora::CategoryHome
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

public:
    explicit VodHomeScreen(QObject* parent = nullptr) : CategoryHome(ContentKind::Movie, parent) {}
};

} // namespace velmora
