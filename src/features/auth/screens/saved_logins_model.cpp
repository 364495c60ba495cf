/*
 * Serves the saved logins to the view as a flat list whose contents setLogins replaces whole.
 */
#include "saved_logins_model.h"

namespace velmora {

int SavedLoginsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a login row, and rows have no children.
    return parent.isValid() ? 0 : int(m_logins.size());
}

QVariant SavedLoginsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_logins.size())
        return {};
    const Login& login = m_logins[index.row()];
    switch (role) {
    case UsernameRole:
        return login.username;
    case ServerRole:
        return login.serverTitle;
    case PlaylistRole:
        return login.playlist;
    default:
        return {};
    }
}

QHash<int, QByteArray> SavedLoginsModel::roleNames() const
{
    return {{UsernameRole, "username"}, {ServerRole, "serverTitle"}, {PlaylistRole, "playlist"}};
}

void SavedLoginsModel::setLogins(QList<Login> logins)
{
    // Compared before the move, while the old list is still there: replacing 3 logins with 3
    // others resets the rows without countChanged.
    const bool counted = logins.size() != m_logins.size();
    beginResetModel();
    m_logins = std::move(logins);
    endResetModel();
    if (counted)
        emit countChanged();
}

} // namespace velmora
