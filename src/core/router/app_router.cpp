/*
 * Turns a location into a page and puts it on the right stack. Each navigation first resolves the
 * location through the sign-in guard, the route table and the screen maker, then chooses between
 * the top-level stack and the nested stack of a shell page, and finally announces the new
 * location. Resolving already creates the screen, so a resolved page must end up on a stack, which
 * deletes the screen when the page is removed.
 */
#include "app_router.h"

#include "core/services/auth_service.h"
#include "route_table.h"

#include <QQmlEngine>

namespace velmora {

namespace {
QString pathOf(const QString& location)
{
    const qsizetype q = location.indexOf(u'?');
    return q < 0 ? location : location.left(q);
}

// A function-local static exists from its first use, whatever the order of static initialisation.
// It stays empty until setScreenMaker is called, and resolve checks for that.
AppRouter::ScreenMaker& screenMaker()
{
    static AppRouter::ScreenMaker maker;
    return maker;
}
} // namespace

AppRouter::AppRouter(LoginState isLoggedIn, QObject* parent)
    : QObject(parent), m_isLoggedIn(std::move(isLoggedIn)), m_pages(this)
{
    if (!m_isLoggedIn)
        m_isLoggedIn = [] { return AuthService::instance()->isLoggedIn(); };
}

AppRouter* AppRouter::instance()
{
    static AppRouter* router = new AppRouter({});
    return router;
}

void AppRouter::setScreenMaker(ScreenMaker maker)
{
    screenMaker() = std::move(maker);
}

// Without C++ ownership the QML engine would delete the shared router when it shuts down.
AppRouter* AppRouter::create(QQmlEngine*, QJSEngine*)
{
    AppRouter* router = instance();
    QQmlEngine::setObjectOwnership(router, QQmlEngine::CppOwnership);
    return router;
}

void AppRouter::start(const QString& initialRoute)
{
    go(initialRoute == u"/" || initialRoute.isEmpty() ? QStringLiteral("/login") : initialRoute);
}

// Inside a shell the nested top counts, because the shell page keeps the location of the child it
// was first built around.
QString AppRouter::location() const
{
    if (m_pages.isEmpty())
        return {};
    const Page& top = m_pages.top();
    return top.children && !top.children->isEmpty() ? top.children->top().location : top.location;
}

// Signed out, "/movies/7?x=1" becomes "/login" and the next pass finds no redirect; the wanted
// location is dropped, not remembered. Signed in, "/login" becomes "/loading".
Page AppRouter::resolve(const QString& location) const
{
    QString target = location;
    // Each redirect lands on "/login" or "/loading", which the guard lets through.
    for (int hop = 0; hop < 3; ++hop) {
        const auto redirect = guardRedirect(pathOf(target), m_isLoggedIn());
        if (!redirect)
            break;
        target = *redirect;
    }
    const auto match = matchRoute(target);
    if (!match)
        return Page{target, QStringLiteral("NotFound"), kNotFoundView, pathOf(target), {}, false,
                    nullptr};
    const RouteDef& route = *match->route;
    // A route without a view, or a process without a maker, gets a page with a null screen.
    QObject* screen = route.view.isEmpty() || !screenMaker()
                          ? nullptr
                          : screenMaker()(route.screenClass, match->args);
    return Page{target,
                route.screenClass,
                route.view.isEmpty() ? kPlaceholderView : route.view,
                route.pattern,
                match->args,
                route.inShell,
                nullptr,
                screen};
}

// The child goes in before the shell reaches the top-level stack, so views never see an empty
// shell. The nested stack is a child of m_pages, which frees it at the latest with the router.
Page AppRouter::shellAround(const Page& child)
{
    auto* children = new PageStackModel(&m_pages);
    children->push(child);
    return Page{child.location,
                QStringLiteral("ShellScreen"),
                kShellView,
                QStringLiteral("shell"),
                {},
                false,
                children};
}

bool AppRouter::topIsShell() const
{
    return !m_pages.isEmpty() && m_pages.top().children;
}

void AppRouter::go(const QString& location)
{
    const Page page = resolve(location);
    // Looks at the bottom page, not the top: with a shell below "/player", the player is dropped
    // and the shell remains.
    if (page.inShell && !m_pages.isEmpty() && m_pages.at(0).children) {
        // Stay in the same shell so it keeps its state (sidebar, focus).
        m_pages.truncate(1);
        m_pages.at(0).children->reset(page);
    } else {
        m_pages.reset(page.inShell ? shellAround(page) : page);
    }
    emit locationChanged();
}

// An in-shell page opened over a full-window one gets a new shell of its own: shell, "/player",
// then "/movies" makes three top-level pages.
void AppRouter::push(const QString& location)
{
    const Page page = resolve(location);
    if (page.inShell && topIsShell())
        m_pages.top().children->push(page);
    else
        m_pages.push(page.inShell ? shellAround(page) : page);
    emit locationChanged();
}

// A full-window page replacing a shell removes that shell with its whole nested stack.
void AppRouter::replace(const QString& location)
{
    const Page page = resolve(location);
    if (page.inShell && topIsShell())
        m_pages.top().children->replaceTop(page);
    else
        m_pages.replaceTop(page.inShell ? shellAround(page) : page);
    emit locationChanged();
}

bool AppRouter::canPop() const
{
    if (topIsShell() && m_pages.top().children->count() > 1)
        return true;
    return m_pages.count() > 1;
}

// Nested pages close first, down to one, then top-level pages. go() emits the signal itself, hence
// the early return.
void AppRouter::back(const QString& sectionHome)
{
    if (topIsShell() && m_pages.top().children->count() > 1)
        m_pages.top().children->pop();
    else if (m_pages.count() > 1)
        m_pages.pop();
    else if (!sectionHome.isEmpty())
        return go(sectionHome);
    else
        return;
    emit locationChanged();
}

} // namespace velmora
