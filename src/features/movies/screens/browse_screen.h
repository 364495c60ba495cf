#pragma once

#include "core/router/route_table.h"
#include "shared/load_failure.h"
#include "shared/screens/screen.h"
#include "shared/widgets/content_item_model.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmora {

// "/browse": one whole category of movies or series as a poster grid. It
// always asks the provider, whatever the rows and the index hold.
class BrowseScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(velmora::Content::Kind type READ type NOTIFY argsChanged)
    Q_PROPERTY(QString title READ title NOTIFY argsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Why the grid is empty when the list could not be had ("" otherwise):
    // the provider unreachable or answering with an error, with Retry.
    Q_PROPERTY(QString failure READ failure NOTIFY loadingChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY loadingChanged)
    Q_PROPERTY(velmora::ContentItemModel* items READ items CONSTANT)

public:
    explicit BrowseScreen(QObject* parent = nullptr);

    // The route's arguments: "type", "catId", "title".
    void setBrowseArgs(const BrowseArgs& args);
    Q_INVOKABLE void open() { load(); }
    QCoro::Task<> load();
    Q_INVOKABLE void retry();

    Q_INVOKABLE void openItem(int row);
    // Back to the previous page; with none, to the home of the type.
    Q_INVOKABLE void back();

    ContentKind type() const { return m_type; }
    QString catId() const { return m_catId; }
    QString title() const { return m_title; }
    bool loading() const { return m_loading; }
    QString failure() const { return m_failure.text; }
    bool canRetry() const { return m_failure.retryable; }
    ContentItemModel* items() { return &m_items; }

signals:
    void argsChanged();
    void loadingChanged();

private:
    ContentKind m_type = ContentKind::Movie;
    QString m_catId;
    QString m_title = QStringLiteral("Browse");
    bool m_loading = true;
    LoadFailure m_failure;
    ContentItemModel m_items;
};

} // namespace velmora
