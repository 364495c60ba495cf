#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// Whether the user is signed in to a provider. Nothing of it is persisted:
// every run starts signed out.
class AuthService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)

public:
    static AuthService* instance();
    static AuthService* create(QQmlEngine*, QJSEngine*);

    bool isLoggedIn() const { return m_isLoggedIn; }

    QCoro::Task<> bootstrap();

signals:
    void isLoggedInChanged();

protected:
    void setLoggedIn(bool loggedIn);

private:
    AuthService() = default;

    bool m_isLoggedIn = false;
};

} // namespace velmora
