#pragma once

#include "page_stack_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The navigator: resolves locations through the sign-in guard and the route
// table, and keeps the page stack. In-shell routes live on the nested stack of
// a shell page; full-window routes sit directly on the top-level stack.
class AppRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(velmora::PageStackModel* pages READ pages CONSTANT)

public:
    using LoginState = std::function<bool()>;
    // Makes the screen of a route from its class name and arguments; null
    // for a class it does not know. Owned by the page it is made for.
    using ScreenMaker =
        std::function<QObject*(const QString& screenClass, const QVariantMap& args)>;

    // `isLoggedIn` answers the guard; an empty one asks AuthService. (Not
    // default-constructible, so that QML uses create() and shares instance().)
    explicit AppRouter(LoginState isLoggedIn, QObject* parent = nullptr);

    static AppRouter* instance();
    static AppRouter* create(QQmlEngine*, QJSEngine*);
    // One for every router of the process: the application's screens.
    static void setScreenMaker(ScreenMaker maker);

    // Shows the start location: `initialRoute`, or "/login" when it is "/".
    void start(const QString& initialRoute = QStringLiteral("/"));

    QString location() const;
    PageStackModel* pages() { return &m_pages; }

    // Replaces the whole stack with the location's page.
    Q_INVOKABLE void go(const QString& location);
    // Opens the location's page on top of the current one.
    Q_INVOKABLE void push(const QString& location);
    // Puts the location's page in place of the current one.
    Q_INVOKABLE void replace(const QString& location);
    // Closes the current page when one lies below it; else goes to `sectionHome`.
    Q_INVOKABLE void back(const QString& sectionHome = QString());
    Q_INVOKABLE bool canPop() const;

signals:
    void locationChanged();

private:
    Page resolve(const QString& location) const;
    Page shellAround(const Page& child);
    bool topIsShell() const;

    LoginState m_isLoggedIn;
    PageStackModel m_pages;
};

} // namespace velmora
