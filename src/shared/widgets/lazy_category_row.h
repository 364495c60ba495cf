#pragma once

#include "content_item_model.h"
#include "core/services/content_kind.h"
#include "shared/services.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmora {

// One provider category of movies or series as a row of posters. Its
// items are fetched when the row is made, kept in a cache shared by every row
// of the run, and read from the catalogue index instead once that is ready.
// A parental-locked category fetches nothing until it is unlocked.
class LazyCategoryRow : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString catId MEMBER m_catId NOTIFY inputsChanged)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY inputsChanged)
    Q_PROPERTY(velmora::Content::Kind type MEMBER m_type NOTIFY inputsChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    Q_PROPERTY(velmora::ContentItemModel* items READ items CONSTANT)

public:
    // Cards a row shows before its "See all →" tile: a category of thousands
    // would otherwise keep a remote user from ever reaching it.
    static constexpr qsizetype kCardsInRow = 40;

    explicit LazyCategoryRow(QObject* parent = nullptr);

    void setServices(Services services) { m_services = std::move(services); }
    void setInputs(QString catId, QString title, ContentKind type);

    // The row is made: locked, or loading from the cache, the index or the provider.
    void start();
    QCoro::Task<> unlock();
    QCoro::Task<> toggleLock();
    Q_INVOKABLE void requestUnlock() { unlock(); }
    Q_INVOKABLE void requestToggleLock() { toggleLock(); }
    Q_INVOKABLE void openItem(int row);
    Q_INVOKABLE void seeAll();

    bool locked() const { return m_locked; }
    bool loading() const { return !m_locked && !m_loaded; }
    bool empty() const { return !m_locked && m_loaded && m_items.rowCount() == 0; }
    ContentItemModel* items() { return &m_items; }
    QString cacheKey() const { return kindText(m_type) + u':' + m_catId; }

    // The rows' shared cache: emptied when the account or the playlist changes.
    static void clearCache();
    static bool cached(const QString& key);

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void inputsChanged();
    void stateChanged();

private:
    void startLoad();
    QCoro::Task<> load();
    void show(QList<ContentItem> items);
    void setLocked(bool locked);

    Services m_services;
    QString m_catId, m_title;
    ContentKind m_type = ContentKind::Movie;
    bool m_locked = false;
    bool m_loaded = false;
    ContentItemModel m_items;
};

} // namespace velmora
