#pragma once

#include "shared/services.h"
#include "shared/widgets/category_rows_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmora {

// "/movies": a continue-watching row, then one lazily filled row per movie
// category of the provider.
class VodHomeScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(velmora::CategoryRowsModel* categories READ categories CONSTANT)

public:
    explicit VodHomeScreen(QObject* parent = nullptr);

    void setServices(Services services) { m_services = std::move(services); }

    // Loads the category list (kept for the run in the content cache) and
    // starts the catalogue index in the background.
    Q_INVOKABLE void open() { loadData(); }
    QCoro::Task<> loadData();

    bool loading() const { return m_loading; }
    CategoryRowsModel* categories() { return &m_categories; }

signals:
    void loadingChanged();

private:
    Services m_services;
    bool m_loading = true;
    CategoryRowsModel m_categories;
};

} // namespace velmora
