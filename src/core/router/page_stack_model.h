#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class PageStackModel;

// One page on a navigator's stack. A shell page carries the nested stack of
// the pages shown inside the shell.
struct Page
{
    QString location;
    QString screenClass;
    QString view;      // the page's QML file, from the root of the module
    QString routeName; // the route pattern, or the location when nothing matched
    QVariantMap args;
    bool inShell = false;
    PageStackModel* children = nullptr;
    // The page's screen, made by the router for this page and deleted with
    // it; null for the pages without one (the shell, "not found").
    QObject* screen = nullptr;
};

// A navigator's page stack, bottom first, as a list model for the views.
class PageStackModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Page stacks belong to the router")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        LocationRole = Qt::UserRole + 1,
        ScreenRole,
        RouteNameRole,
        ArgsRole,
        ChildrenRole,
        ViewRole
    };

    explicit PageStackModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_pages.size()); }
    bool isEmpty() const { return m_pages.isEmpty(); }
    const Page& top() const { return m_pages.last(); }
    const Page& at(int i) const { return m_pages.at(i); }

    void push(const Page& page);
    void pop();
    void replaceTop(const Page& page);
    void truncate(int count); // keeps the bottom `count` pages
    void reset(const Page& page);

signals:
    void countChanged();
    void topChanged();

private:
    void release(const Page& page);

    QList<Page> m_pages;
};

} // namespace velmora
