#include "page_stack_model.h"

namespace velmora {

PageStackModel::PageStackModel(QObject* parent) : QAbstractListModel(parent) {}

int PageStackModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant PageStackModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_pages.size())
        return {};
    const Page& page = m_pages.at(index.row());
    switch (role) {
    case LocationRole:
        return page.location;
    case ScreenRole:
        return QVariant::fromValue(page.screen);
    case RouteNameRole:
        return page.routeName;
    case ArgsRole:
        return page.args;
    case ChildrenRole:
        return QVariant::fromValue(static_cast<QObject*>(page.children));
    case ViewRole:
        return page.view;
    }
    return {};
}

QHash<int, QByteArray> PageStackModel::roleNames() const
{
    return {{LocationRole, "location"}, {ScreenRole, "screen"},        {RouteNameRole, "routeName"},
            {ArgsRole, "args"},         {ChildrenRole, "nestedPages"}, {ViewRole, "view"}};
}

void PageStackModel::push(const Page& page)
{
    beginInsertRows({}, int(m_pages.size()), int(m_pages.size()));
    m_pages.append(page);
    endInsertRows();
    emit countChanged();
    emit topChanged();
}

void PageStackModel::pop()
{
    if (m_pages.isEmpty())
        return;
    truncate(int(m_pages.size()) - 1);
}

void PageStackModel::replaceTop(const Page& page)
{
    if (m_pages.isEmpty()) {
        push(page);
        return;
    }
    // Remove and insert, rather than changing the row's data, so that the view
    // builds a fresh screen for the new page.
    pop();
    push(page);
}

void PageStackModel::truncate(int count)
{
    if (count >= m_pages.size())
        return;
    beginRemoveRows({}, count, int(m_pages.size()) - 1);
    const QList<Page> removed = m_pages.mid(count);
    m_pages.resize(count);
    endRemoveRows();
    for (const Page& page : removed)
        release(page);
    emit countChanged();
    emit topChanged();
}

void PageStackModel::reset(const Page& page)
{
    truncate(0);
    push(page);
}

void PageStackModel::release(const Page& page)
{
    // The view may still hold the nested stack while it tears its delegate down.
    if (page.children)
        page.children->deleteLater();
    // After the view: the page's view is torn down first and closes it.
    if (page.screen)
        page.screen->deleteLater();
}

} // namespace velmora
