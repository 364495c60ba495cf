#pragma once

#include "core/services/content_cache.h"
#include "shared/screens/screen.h"
#include "shared/widgets/category_rows_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmora {

// A home screen of the movies or the series: a continue-watching row, then
// one lazily filled row per category of the provider. The category list is
// kept for the run in the content cache; "hideAdult" leaves out the adult
// ones. Opening it also starts the catalogue index in the background.
class CategoryHome : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a VodHomeScreen or a SeriesHomeScreen")

    // Movies or series: what the rows and the continue-watching row list.
    Q_PROPERTY(velmora::Content::Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(velmora::CategoryRowsModel* categories READ categories CONSTANT)

public:
    CategoryHome(ContentKind kind, QObject* parent);

    Q_INVOKABLE void open() { loadData(); }
    QCoro::Task<> loadData();

    ContentKind kind() const { return m_kind; }
    bool loading() const { return m_loading; }
    CategoryRowsModel* categories() { return &m_categories; }

signals:
    void loadingChanged();

private:
    ContentKind m_kind;
    bool m_loading = true;
    CategoryRowsModel m_categories;
};

} // namespace velmora
