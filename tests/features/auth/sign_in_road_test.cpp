#include "app/application.h"
#include "core/json/text_form.h"
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/app_settings.h"
#include "core/services/auth_service.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "core/theme/app_theme.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "shared/services/notices.h"
#include "support/await.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"
#include "support/road_test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace velmora;
using test::shown;

namespace {

void type(QWindow* window, const char* text)
{
    for (; *text; ++text)
        QTest::keyClick(window, *text);
}

QStringList channelIds(const LiveTvScreen& screen)
{
    QStringList ids;
    for (const Channel& channel : screen.channels())
        ids.append(channel.id);
    return ids;
}

void saveShot(QQuickWindow* window, const char* name)
{
    QDir().mkpath(VELMORA_ARTIFACTS_DIR);
    window->grabWindow().save(QStringLiteral(VELMORA_ARTIFACTS_DIR "/") + name);
}

// The sign-in page alone in a window of its own.
std::unique_ptr<QObject> loginWindow(QQmlEngine& engine)
{
    return test::createQmlWithScreen(engine, R"(
        import QtQuick
        import Velmora
        Window {
            width: 1280; height: 800; visible: true
            LoginView { anchors.fill: parent; screen: routeScreen }
        })",
                                     QStringLiteral("LoginScreen"));
}

// The layouts switch strictly above 850 (login) and 1000 (shell) pixels.
TEST(SignInLayoutsWindow, BrandPanelAndSidebarBoundaries)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    struct Case
    {
        const char* view;
        int width;
        const char* item;
        bool visible;
    };
    const Case cases[] = {
        {"LoginView", 850, "brandPanel", false},   {"LoginView", 851, "brandPanel", true},
        {"ShellView", 1000, "bottomBar", true},    {"ShellView", 1001, "bottomBar", false},
        {"ShellView", 1001, "sidebarItem0", true}, {"ShellView", 1000, "sidebarItem0", false},
    };
    for (const Case& c : cases) {
        // The sign-in page with the screen the router gives it.
        const bool login = QByteArray(c.view) == "LoginView";
        auto window = test::createQmlWithScreen(
            engine,
            QStringLiteral(R"(
            import QtQuick
            import Velmora
            Window {
                width: %1; height: 700; visible: true
                %2 { anchors.fill: parent %3 }
            })")
                .arg(c.width)
                .arg(QString::fromLatin1(c.view), login ? "; screen: routeScreen" : "")
                .toUtf8(),
            QStringLiteral("LoginScreen"));
        ASSERT_TRUE(window);
        test::settle(50);
        EXPECT_EQ(shown(window.get(), c.item), c.visible) << c.view << " at " << c.width;
        if (c.width == 851)
            saveShot(qobject_cast<QQuickWindow*>(window.get()), "login-wide.png");
        if (c.width == 850)
            saveShot(qobject_cast<QQuickWindow*>(window.get()), "login-narrow.png");
    }
}

// Focus highlights a sidebar entry without choosing it; the pointer widens it.
TEST(SignInLayoutsWindow, SidebarFocusAndHover)
{
    test::RunningPeers peers;
    ApiClient::instance()->setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
    test::await(DnsService::instance()->getActiveProfiles());
    test::await(AuthService::instance()->login(QString("velmora-noguide"), "demo", "demo"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppRouter::instance()->go("/live");
    ASSERT_EQ(AppRouter::instance()->location(), "/live");
    auto window = test::createQml(engine, R"(
        import QtQuick
        import Velmora
        Window { width: 1280; height: 720; visible: true; ShellView { anchors.fill: parent } })");
    ASSERT_TRUE(window);
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow));
    quickWindow->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quickWindow));

    const auto item = [&](int i) {
        return qobject_cast<QQuickItem*>(
            test::findNamed(window.get(), QString("sidebarItem%1").arg(i)));
    };
    ASSERT_NE(item(5), nullptr);
    EXPECT_TRUE(item(1)->property("active").toBool()) << "Live TV is selected";
    EXPECT_FALSE(item(5)->property("active").toBool());
    item(5)->forceActiveFocus();
    EXPECT_TRUE(item(5)->property("active").toBool()) << "focus highlights Library";
    EXPECT_TRUE(item(1)->property("active").toBool()) << "and Live TV stays selected";
    QTest::keyClick(quickWindow, Qt::Key_Return);
    EXPECT_EQ(AppRouter::instance()->location(), "/library") << "OK opens the focused entry";

    auto* caption = qobject_cast<QQuickItem*>(test::findNamed(item(5), "caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->isVisible()) << "no captions before the pointer comes";
    auto* sidebar = item(5)->parentItem()->parentItem()->parentItem();
    EXPECT_EQ(sidebar->width(), 72);
    // Other test windows on the same display can take the pointer away for a
    // moment, so the pointer keeps moving over the sidebar until it has widened.
    int wiggle = 0;
    const auto hoverAt = [&](int x) {
        QTest::mouseMove(quickWindow, QPoint(x + (wiggle++ % 2), 400));
    };
    QTest::mouseMove(quickWindow, QPoint(600, 400));
    auto* pages = qobject_cast<QQuickItem*>(test::findNamed(window.get(), "shellPages"));
    ASSERT_NE(pages, nullptr);
    const qreal pageX = pages->mapToScene(QPointF(0, 0)).x();
    // (Checked together: when the pointer is taken away, the captions go at
    // once while the width is still on its way back.)
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            hoverAt(30);
            return sidebar->width() == 200 && caption->isVisible();
        },
        5000))
        << sidebar->width() << " " << caption->isVisible();
    saveShot(quickWindow, "shell-sidebar-open.png");
    EXPECT_EQ(pages->mapToScene(QPointF(0, 0)).x(), pageX) << "the rail widens over the page";

    // A click opens the destination.
    const QPointF movies = item(3)->mapToScene(QPointF(20, 20));
    QTest::mouseClick(quickWindow, Qt::LeftButton, {}, movies.toPoint());
    EXPECT_EQ(AppRouter::instance()->location(), "/movies");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            hoverAt(900);
            return sidebar->width() == 72;
        },
        5000))
        << sidebar->width();
}

// The sign-in form in key order: the arrows and Tab go from field to field
// and never change the server; OK opens the server list.
TEST(SignInRoad, TheFormInKeyOrder)
{
    test::RunningPeers peers;
    ApiClient::instance()->setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
    DnsService::instance()->clear();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto window = loginWindow(engine);
    ASSERT_TRUE(window);
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(test::showAndActivate(quickWindow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window.get(), "serverCombo"); }, 5000));
    test::settle(100);
    QObject* combo = test::findNamed(window.get(), "serverCombo");
    const int server = combo->property("currentIndex").toInt();

    // The named part of the form that holds the focus.
    const auto focused = [&]() -> QString {
        for (QObject* at = quickWindow->activeFocusItem(); at; at = at->parent()) {
            const QString name = at->objectName();
            if (name == "revealButton" || name == "username" || name == "password" ||
                name == "serverCombo" || name == "signInButton")
                return name;
        }
        return "<elsewhere>";
    };
    const struct
    {
        Qt::Key key;
        const char* lands;
    } steps[] = {
        {Qt::Key_Up, "serverCombo"},    {Qt::Key_Down, "username"}, {Qt::Key_Up, "serverCombo"},
        {Qt::Key_Tab, "username"},      {Qt::Key_Tab, "password"},  {Qt::Key_Tab, "revealButton"},
        {Qt::Key_Backtab, "password"},  {Qt::Key_Up, "username"},   {Qt::Key_Down, "password"},
        {Qt::Key_Down, "signInButton"}, {Qt::Key_Up, "password"},   {Qt::Key_Tab, "revealButton"},
        {Qt::Key_Tab, "signInButton"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        QTest::keyClick(quickWindow, steps[i].key);
        EXPECT_EQ(focused(), steps[i].lands)
            << "step " << i + 1 << " at " << focused().toStdString();
    }
    EXPECT_EQ(combo->property("currentIndex").toInt(), server) << "the arrows chose no server";

    // OK on the field opens the list; there the arrows choose.
    QTest::keyClick(quickWindow, Qt::Key_Up);
    QTest::keyClick(quickWindow, Qt::Key_Up);
    QTest::keyClick(quickWindow, Qt::Key_Up);
    ASSERT_EQ(focused(), "serverCombo");
    QObject* popup = qvariant_cast<QObject*>(combo->property("popup"));
    QTest::keyClick(quickWindow, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000));
    QTest::keyClick(quickWindow, Qt::Key_Down);
    QTest::keyClick(quickWindow, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 3000));
    EXPECT_EQ(combo->property("currentIndex").toInt(), server + 1);
}

// Start, type the demo account with the keyboard alone, sign in, watch the
// loading screen and arrive in the shell.
TEST(SignInRoad, KeyboardFromStartToTheShell)
{
    test::startFromNothing();
    test::RunningPeers peers;
    QTemporaryDir indexFolder;
    XtreamService::instance()->setIndexFolder(indexFolder.path());
    ApiClient::instance()->setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
    DnsService::instance()->clear(); // the list of another test's peers

    test::WarningCollector warnings;
    QQmlApplicationEngine engine;
    QQuickWindow* window = test::startAndShow(engine);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AppRouter::instance()->location(), "/login");

    // The servers arrive; the default one is chosen. The cursor waits in
    // "Username", unless earlier tests left saved logins, which take it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "serverCombo"); }, 5000));
    test::settle(100);
    if (!shown(window, "savedLogin0")) {
        EXPECT_TRUE(test::focusWithin(window, "username"));
    }
    QMetaObject::invokeMethod(test::findNamed(window, "username"), "forceActiveFocus");
    saveShot(window, "login-road.png");
    type(window, "demo");
    QTest::keyClick(window, Qt::Key_Tab);
    type(window, "demo");
    QTest::keyClick(window, Qt::Key_Return);

    ASSERT_TRUE(
        QTest::qWaitFor([] { return AppRouter::instance()->location() == "/loading"; }, 5000));
    EXPECT_TRUE(AuthService::instance()->isLoggedIn());
    test::settle(150);
    saveShot(window, "loading.png");

    ASSERT_TRUE(
        QTest::qWaitFor([] { return AppRouter::instance()->location() == "/live"; }, 10000));
    test::settle(1500);
    EXPECT_TRUE(shown(window, "sidebarItem1"));
    saveShot(window, "live-tv.png");
    EXPECT_TRUE(shown(window, "guideList"));

    // To the next category, of the same size: every row in view asks for its
    // guide, not only the first (the rows are made again for the new list).
    auto* screen = qobject_cast<LiveTvScreen*>(test::findNamed(window, "liveTvScreen"));
    ASSERT_NE(screen, nullptr);
    auto* guideList = qobject_cast<QQuickItem*>(test::findNamed(window, "guideList"));
    ASSERT_NE(guideList, nullptr);
    const QStringList startIds = channelIds(*screen);
    const int startCategory = screen->selectedCategory();
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !screen->channelsLoading() && channelIds(*screen) != startIds; }, 5000));
    ASSERT_EQ(screen->channelCount(), startIds.size()) << "the demo's categories are of one size";
    const int inView =
        std::min<int>(screen->channelCount(), int(guideList->height()) / AppTheme::guideRowHeight);
    ASSERT_GE(inView, 3);
    for (int row = 0; row < inView; ++row) {
        const QString id = screen->channels()[row].id;
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->hasGuide(id); }, 5000))
            << "row " << row + 1 << " never asked for its guide";
    }
    QTest::keyClick(window, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return channelIds(*screen) == startIds; }, 5000));
    EXPECT_EQ(screen->selectedCategory(), startCategory);

    // On into the guide, one row down, and full screen with OK.
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Down);
    test::settle(200);
    saveShot(window, "live-tv-guide.png");
    QTest::keyClick(window, Qt::Key_Return);
    auto* fullscreen = test::findNamed(window, "fullscreenChannel");
    ASSERT_NE(fullscreen, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fullscreen->property("text") == "News 2 HD"; }, 5000))
        << fullscreen->property("text").toString().toStdString();
    // Real pictures from the stand-in provider's stream.
    auto* video = test::findNamed(window, "previewVideo");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return video->property("framesDrawn").toInt() > 5; }, 10000));
    test::settle(1500);
    saveShot(window, "live-tv-fullscreen.png");
    // A click on the picture shows its caption and nothing under it reacts:
    // the guide row below keeps its place and no reminder is offered.
    const int fullscreenRow = screen->focusedIndex();
    QSignalSpy offered(Notices::instance(), &Notices::posted);
    for (const QPoint at : {QPoint(700, 420), QPoint(1000, 560), QPoint(500, 300)})
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    test::settle(300);
    EXPECT_TRUE(screen->fullscreen());
    EXPECT_EQ(screen->focusedIndex(), fullscreenRow);
    EXPECT_EQ(offered.size(), 0);
    QTest::keyClick(window, Qt::Key_Escape);
    test::settle(200);
    EXPECT_FALSE(shown(window, "fullscreenChannel"));

    // OK held for longer than 1.2 s, as X11 delivers a hold: repeats every
    // 40 ms, and now and then a release and a press not flagged as repeats.
    // The menu rises while the key is still down; the rest of the hold lands
    // on the menu and must choose nothing ("Add to Favorites" is its first entry).
    const QStringList before = channelIds(*screen);
    test::holdKey(window, Qt::Key_Return);
    EXPECT_TRUE(shown(window, "channelMenu")) << "risen while the key is down";
    test::releaseKey(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "channelMenu"); }, 3000));
    test::settle(300);
    EXPECT_TRUE(shown(window, "channelMenu")) << "the held key chose nothing";
    EXPECT_FALSE(LocalStore::instance()->isFavorite(screen->focusedChannel()->id));
    EXPECT_FALSE(screen->fullscreen());
    auto* lockEntry = test::findNamed(window, "channelMenuEntry_lock");
    ASSERT_NE(lockEntry, nullptr);
    EXPECT_EQ(lockEntry->property("label").toString(), "Parental lock channel");
    test::settle(300);
    saveShot(window, "live-tv-channel-menu.png");

    // Down to "Reorder channels"; in the dialog, carry the first row one down and save.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "reorderList"); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(window, "channelMenu"); }, 3000));
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    test::settle(300);
    saveShot(window, "live-tv-reorder.png");
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Return); // "Save"
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(window, "reorderList"); }, 3000));
    QStringList expected = before;
    expected.swapItemsAt(0, 1);
    EXPECT_EQ(channelIds(*screen), expected);

    // With the pointer: the first row dragged by its handle below the third.
    screen->openReorder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "reorderList"); }, 3000));
    test::settle(300);
    auto* handle = qobject_cast<QQuickItem*>(test::findNamed(window, "reorderHandle0"));
    ASSERT_NE(handle, nullptr);
    const QPoint from =
        handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int dy = 4; dy <= 2 * 48 + 10; dy += 4)
        QTest::mouseMove(window, from + QPoint(0, dy), 5);
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, 2 * 48 + 10), 5);
    test::settle(200);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      qobject_cast<QQuickItem*>(test::findNamed(window, "reorderSave"))
                          ->mapToScene(QPointF(10, 10))
                          .toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(window, "reorderList"); }, 3000));
    expected.move(0, 2);
    EXPECT_EQ(channelIds(*screen), expected);

    // The keys are the guide's again.
    const int focused = screen->focusedIndex();
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(screen->focusedIndex(), focused + 1);

    // OK on the next programme offers its reminder; a click on "Remind me"
    // stores it, and the row under the message keeps out of it.
    const int onNow = screen->programmeIndex(); // a row with catch-up starts with ended ones
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(screen->programmeIndex(), onNow + 1);
    const int remindersBefore = int(LocalStore::instance()->reminders().size());
    QTest::keyClick(window, Qt::Key_Return);
    auto* remindMe = qobject_cast<QQuickItem*>(test::findNamed(window, "noticeAction"));
    ASSERT_NE(remindMe, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return remindMe->isVisible() && remindMe->property("text") == "Remind me"; }, 3000));
    test::settle(200);
    const int rowUnder = screen->focusedIndex();
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        remindMe->mapToScene(QPointF(remindMe->width() / 2, remindMe->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return int(LocalStore::instance()->reminders().size()) == remindersBefore + 1; },
        3000));
    EXPECT_EQ(screen->focusedIndex(), rowUnder);
    EXPECT_EQ(screen->programmeIndex(), onNow + 1);
    QTest::keyClick(window, Qt::Key_Left);

    // A reminder falls due: its message offers "Watch", which opens the player.
    const Channel first = screen->channels().first();
    LocalStore::instance()->addReminder(first.id, first.name, "Evening News",
                                        QDateTime::currentMSecsSinceEpoch());
    screen->checkReminders();
    auto* notice = qobject_cast<QQuickItem*>(test::findNamed(window, "noticeAction"));
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 3000));
    EXPECT_EQ(test::findNamed(window, "noticeText")->property("text").toString(),
              "Evening News is starting on " + first.name);
    test::settle(300);
    saveShot(window, "live-tv-reminder.png");
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        notice->mapToScene(QPointF(notice->width() / 2, notice->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return AppRouter::instance()->location().startsWith("/player?"); }, 3000));
    // Under the player the preview rests: one stream at a time on the account.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->covered(); }, 3000));
    ASSERT_NE(screen->engine(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->engine()->isPlaying(); }, 5000));
    EXPECT_EQ(screen->previewChannelId(), std::nullopt);
    AppRouter::instance()->back();
    EXPECT_TRUE(QTest::qWaitFor([] { return AppRouter::instance()->location() == "/live"; }, 3000));
    // Uncovered, the focused channel plays in the preview again.
    EXPECT_FALSE(screen->covered());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return screen->previewChannelId() == screen->focusedChannel()->id &&
                   screen->engine()->isPlaying();
        },
        10000));

    // Out of live TV with keys alone: Left at the first programme (the oldest
    // one a catch-up archive keeps) opens the categories, Left again reaches
    // the sidebar on "Live TV". Right goes back; Back from the categories
    // comes again.
    const auto navFocused = [&](int i) {
        auto* entry =
            qobject_cast<QQuickItem*>(test::findNamed(window, QString("sidebarItem%1").arg(i)));
        return entry && entry->hasActiveFocus();
    };
    // On a row with catch-up, Left first walks back through what ended.
    for (int i = 0; i < screen->channelCount() && !screen->focusedChannel()->tvArchive; ++i)
        QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(screen->focusedChannel()->tvArchive) << "the demo has channels with catch-up";
    const QString archived = screen->focusedChannel()->id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->hasGuide(archived); }, 5000));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_Left);
    EXPECT_FALSE(screen->sidebarOpen());
    EXPECT_TRUE(screen->detail().value("timing").toString().startsWith("ended "));
    test::settle(400);
    saveShot(window, "live-tv-catchup.png");
    while (screen->programmeIndex() > 0)
        QTest::keyClick(window, Qt::Key_Left);
    QTest::qWait(150); // apart from the clicks before: not X11's auto-repeat
    QTest::keyClick(window, Qt::Key_Left);
    ASSERT_TRUE(screen->sidebarOpen());
    QTest::keyClick(window, Qt::Key_Left);
    ASSERT_TRUE(navFocused(1));
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_FALSE(navFocused(1));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(screen->sidebarOpen()) << "the keys are live TV's again";
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(navFocused(1));
    // Down past the TV guide to Movies, OK; Back returns to the sidebar; on
    // to Settings.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(navFocused(3));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(AppRouter::instance()->location(), "/movies");
    EXPECT_FALSE(navFocused(3)) << "the page has the keys";
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(navFocused(3));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(navFocused(6));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(navFocused(6)) << "the last entry stays";
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(AppRouter::instance()->location(), "/settings");
    test::settle(300);
    saveShot(window, "settings-by-keys.png");
    QTest::keyClick(window, Qt::Key_Left);
    ASSERT_TRUE(navFocused(6));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(AppRouter::instance()->location(), "/live");
    auto* again = qobject_cast<LiveTvScreen*>(test::findNamed(window, "liveTvScreen"));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->channelCount() > 0; }, 5000));
    ASSERT_TRUE(again->sidebarOpen()) << "a new live TV starts in its categories";
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_FALSE(again->sidebarOpen()) << "live TV has the keys again";

    // Some of the stand-in's rows name a logo that is not there, as real
    // panels do, so that rows show their fallback icon; those failures are expected.
    QStringList unexpected = warnings.warnings();
    unexpected.removeIf([](const QString& line) { return line.contains("image download failed"); });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('\n').toStdString();
}

// The phone completes the sign-in on the peers' page; the television follows.
TEST(SignInRoad, ByPhoneFromStartToTheShell)
{
    test::startFromNothing();
    test::RunningPeers peers;
    QTemporaryDir indexFolder;
    XtreamService::instance()->setIndexFolder(indexFolder.path());
    const QString base = QString::fromStdString(peers->baseUrl());
    ApiClient::instance()->setBaseUrl(QUrl(base + "/v1"));
    DnsService::instance()->clear(); // the list of another test's peers

    QQmlApplicationEngine engine;
    test::await(startApplication(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QObject* qr = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            qr = test::findNamed(window, "qrCode");
            return qr && !qr->property("text").toString().isEmpty();
        },
        5000));
    const QString address = qr->property("text").toString();
    ASSERT_TRUE(address.startsWith(base + "/activate/"));
    EXPECT_GT(qr->property("modules").toInt(), 20);
    saveShot(window, "login-qr.png");

    httplib::Client phone("127.0.0.1", peers->port());
    ASSERT_EQ(phone.Get(address.mid(base.size()).toStdString())->status, 200) << "the page opens";
    const auto done = phone.Post(
        address.mid(base.size()).toStdString(),
        httplib::Params{{"server", "velmora-main"}, {"username", "demo"}, {"password", "demo"}});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return AppRouter::instance()->location() == "/live"; }, 15000));
}

// A fresh install with no backend: the address is the only way in, typed
// with the keys alone, a mistake shown under the field, then live TV.
TEST(SignInRoad, WithoutABackendByATypedAddress)
{
    test::RunningPeers peers;
    QTemporaryDir indexFolder;
    XtreamService::instance()->setIndexFolder(indexFolder.path());
    const QString base = QString::fromStdString(peers->baseUrl());
    ApiClient::instance()->setBaseUrl(QUrl()); // as outside the demo
    DnsService::instance()->clear();

    QQmlApplicationEngine engine;
    QQuickWindow* window = test::startAndShow(engine);
    ASSERT_NE(window, nullptr);
    // "Other server…" is the only entry, and the cursor waits in the address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::focusWithin(window, "serverAddress"); }, 5000));
    QObject* combo = test::findNamed(window, "serverCombo");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->property("displayText").toString(), "Other server…");
    EXPECT_FALSE(shown(window, "removeServerButton"));
    EXPECT_FALSE(shown(window, "phonePanel")) << "phone sign-in needs the backend";

    // A space slips in: the field says so and nothing is asked.
    const QString hostPort = base.mid(QStringLiteral("http://").size());
    test::typeText(window, "127.0.0.1 " + hostPort.mid(9));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(test::focusWithin(window, "guideAddress"));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(test::focusWithin(window, "username"));
    test::typeText(window, "demo");
    QTest::keyClick(window, Qt::Key_Down);
    test::typeText(window, "demo");
    QTest::keyClick(window, Qt::Key_Return);
    QObject* addressField = test::findNamed(window, "serverAddress");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return addressField->property("errorText") == "An address has no spaces"; }, 3000));
    test::settle(200);
    test::saveShot(window, "login-address-problem.png");

    // Back up to the address with the arrows, and mend it.
    for (const char* field : {"username", "guideAddress", "serverAddress"}) {
        QTest::keyClick(window, Qt::Key_Up);
        EXPECT_TRUE(test::focusWithin(window, field)) << field;
    }
    QTest::keyClick(window, Qt::Key_End);
    for (qsizetype i = 0; i <= hostPort.size(); ++i)
        QTest::keyClick(window, Qt::Key_Backspace);
    test::typeText(window, hostPort);
    test::settle(100);
    test::saveShot(window, "login-address.png");
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(test::focusWithin(window, "password"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(test::at("/live", 15000));
    EXPECT_EQ(XtreamSession::instance()->baseUrl, base);
    const auto kept = LocalStore::instance()->localServerAt(base);
    ASSERT_TRUE(kept);
    LocalStore::instance()->removeLocalServer(kept->id);
}

// A kept server is chosen at the next start and can be taken off the list by
// the keys alone: Down from the list reaches "Remove this server".
TEST(SignInRoad, AKeptServerIsRemovedByKeys)
{
    ApiClient::instance()->setBaseUrl(QUrl());
    DnsService::instance()->clear();
    LocalStore::instance()->addLocalServer(
        store::LocalServer{"local-road", "iptv.example", "http://iptv.example:8080", std::nullopt});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto window = loginWindow(engine);
    ASSERT_TRUE(window);
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(test::showAndActivate(quickWindow));
    QObject* combo = test::findNamed(window.get(), "serverCombo");
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return combo->property("displayText").toString() == "iptv.example"; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window.get(), "removeServerButton"); }, 3000));
    test::settle(100);
    test::saveShot(quickWindow, "login-kept-server.png");

    // From the user name: Up reaches the button, Up again the list, Down the button.
    EXPECT_TRUE(test::focusWithin(quickWindow, "username"));
    QTest::keyClick(quickWindow, Qt::Key_Up);
    EXPECT_TRUE(test::focusWithin(quickWindow, "removeServerButton"));
    QTest::keyClick(quickWindow, Qt::Key_Up);
    EXPECT_TRUE(test::focusWithin(quickWindow, "serverCombo"));
    QTest::keyClick(quickWindow, Qt::Key_Down);
    ASSERT_TRUE(test::focusWithin(quickWindow, "removeServerButton"));
    QTest::keyClick(quickWindow, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return combo->property("displayText").toString() == "Other server…"; }, 3000));
    EXPECT_TRUE(LocalStore::instance()->localServers().isEmpty());
    EXPECT_FALSE(shown(window.get(), "removeServerButton"));
    EXPECT_TRUE(shown(window.get(), "serverAddress"));
    EXPECT_TRUE(test::focusWithin(quickWindow, "serverCombo")) << "the keys stay on the form";
    QTest::keyClick(quickWindow, Qt::Key_Down);
    EXPECT_TRUE(test::focusWithin(quickWindow, "serverAddress"));
}

// A saved login of the last run signs in at start, with no key pressed.
TEST(SignInRoad, TheLastLoginSignsInAtStart)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    LocalStore* store = LocalStore::instance();
    test::await(store->load());
    store->prefs()->setAutoSignIn(true);
    store->addAccount("velmora-main", "demo", "demo"); // the newest
    test::await(store->secretsSettled());
    AppSettings::current().signedOut = false; // as a user starts the product

    QQuickWindow* window = app.start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::at("/live", 15000));
    EXPECT_EQ(XtreamSession::instance()->username, "demo");
    test::settle(500);
    saveShot(window, "signed-in-at-start.png");

    // Signing out lands on the sign-in page, which stays.
    test::await(AuthService::instance()->logout());
    AppRouter::instance()->go("/login");
    ASSERT_TRUE(test::at("/login"));
    test::settle(1500);
    EXPECT_EQ(AppRouter::instance()->location(), "/login");
    EXPECT_FALSE(AuthService::instance()->isLoggedIn());
}

// With "Sign In Automatically" off the page waits, its saved logins offered:
// one press on the first (where the focus starts) signs in.
TEST(SignInRoad, WithTheSettingOffTheSavedLoginsAreOffered)
{
    test::RunningPeers peers;
    test::AppWindow app(peers);
    LocalStore* store = LocalStore::instance();
    test::await(store->load());
    store->prefs()->setAutoSignIn(false);
    store->addAccount("velmora-backup", "demo", "demo");
    store->addAccount("velmora-main", "viewer", "Zq8vT3xK"); // the newest
    test::await(store->secretsSettled());
    AppSettings::current().signedOut = false;

    QQuickWindow* window = app.start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "savedLogin1"); }, 5000));
    test::settle(1000);
    EXPECT_EQ(AppRouter::instance()->location(), "/login") << "nothing signed in by itself";
    EXPECT_EQ(test::findNamed(window, "savedLogin0")->property("text").toString(),
              "viewer / Velmora Main");
    EXPECT_EQ(test::findNamed(window, "savedLogin1")->property("text").toString(),
              "demo / Velmora Backup");
    EXPECT_TRUE(test::focusWithin(window, "savedLogin0"));
    saveShot(window, "login-saved-logins.png");

    // The arrows walk the logins and on into the form, and back.
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(test::focusWithin(window, "savedLogin1"));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(test::focusWithin(window, "serverCombo"));
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_TRUE(test::focusWithin(window, "savedLogin1"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(test::at("/live", 15000));
    EXPECT_EQ(XtreamSession::instance()->username, "demo");
}

} // namespace
