#include "auth_service.h"

#include <QQmlEngine>

namespace velmora {

AuthService* AuthService::instance()
{
    static AuthService* service = new AuthService();
    return service;
}

AuthService* AuthService::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QCoro::Task<> AuthService::bootstrap()
{
    setLoggedIn(false);
    co_return;
}

void AuthService::setLoggedIn(bool loggedIn)
{
    if (m_isLoggedIn == loggedIn)
        return;
    m_isLoggedIn = loggedIn;
    emit isLoggedInChanged();
}

} // namespace velmora
