#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmora {

// The logins saved on this machine, newest first, as the sign-in page offers
// them: one press signs in with each.
class SavedLoginsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by LoginScreen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { UsernameRole = Qt::UserRole + 1, ServerRole, PlaylistRole };

    struct Login
    {
        QString dnsProfileId;
        QString username;
        QString serverTitle;             // empty when the server is not listed now
        std::optional<QString> password; // none when protected storage did not give it
        bool playlist = false;           // signed in with a playlist: no account
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Login>& logins() const { return m_logins; }
    void setLogins(QList<Login> logins);

signals:
    void countChanged();

private:
    QList<Login> m_logins;
};

} // namespace velmora
