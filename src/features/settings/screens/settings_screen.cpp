/*
 * Builds the settings page's tiles from the local store and carries out what each tile does. A
 * change to a watched setting calls rebuild, which makes the tiles anew, so actions only write to
 * the store and leave the tiles alone. activate goes by the tile's action: it opens another page,
 * flips a setting, opens a picker or starts a coroutine. A picker takes openPicker, which notes
 * its kind and fills the choices, and then choose, which uses the row as an index into the same
 * table. The order of rows and table must therefore agree.
 */
#include "settings_screen.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"
#include "core/services/app_settings.h"
#include "core/services/auth_service.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "core/version.h"
#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"
#include "shared/speed_text.h"

#include <QPointer>

namespace velmora {

namespace {

using namespace std::chrono_literals;

// The text is read as UTF-8 because callers pass dashes outside ASCII.
QString onOff(bool on, const char* onText)
{
    return on ? QString::fromUtf8(onText) : QStringLiteral("Off");
}

} // namespace

// The code is what the store keeps and the label is what the user sees. The order here is also the
// order of the picker's rows.
const QList<SettingsScreen::Language>& SettingsScreen::languages()
{
    // A static local is built once, at the first call, so the returned reference stays valid.
    static const QList<Language> table = {{"off", "Off"},    {"en", "English"}, {"hi", "Hindi"},
                                          {"zh", "Chinese"}, {"fr", "French"},  {"de", "German"}};
    return table;
}

const QStringList& SettingsScreen::qualities()
{
    static const QStringList table = {"Auto", "High", "Medium", "Low"};
    return table;
}

// Rows of the speed picker; choose() indexes this list by row, so a new speed may go anywhere in
// it.
const QList<double>& SettingsScreen::speeds()
{
    static const QList<double> table = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    return table;
}

// A code outside the table reads as "Off": "fr" gives "French", "xx" gives "Off". openPicker leans
// on this to mark a row.
QString SettingsScreen::languageLabel(const QString& code)
{
    for (const Language& language : languages())
        if (code == QLatin1String(language.code))
            return QString::fromLatin1(language.label);
    return QStringLiteral("Off");
}

QString SettingsScreen::version()
{
    return QStringLiteral("Version ") + QString::fromLatin1(kAppVersion);
}

namespace {

// How early a scheduled recording starts, or how long it runs on: providers'
// guides are often a few minutes out.
const QList<int>& padMinutes()
{
    static const QList<int> minutes{0, 1, 2, 5, 10, 15, 30};
    return minutes;
}

// Zero padding reads as "None", 15 as "15 min". The tiles and the picker share this text.
QString padText(int minutes)
{
    return minutes == 0 ? QStringLiteral("None") : QStringLiteral("%1 min").arg(minutes);
}

} // namespace

SettingsScreen::SettingsScreen(QObject* parent) : Screen(parent)
{
    watchServices();
}

void SettingsScreen::watchServices()
{
    // The tiles show these settings, the profile and the saved logins; a
    // progress save during playback does not touch them.
    const Preferences* prefs = m_services.store->prefs();
    // The loop deduces one pointer type from the list, so all these signals must have the same
    // signature. A tile that shows another setting needs that setting's signal here, or its text
    // stays old.
    for (const auto shown : {&Preferences::hideAdultChanged, &Preferences::resumeLastChanged,
                             &Preferences::autoSignInChanged, &Preferences::epg24hChanged,
                             &Preferences::preferredQualityChanged,
                             &Preferences::subtitleLangChanged, &Preferences::playbackSpeedChanged,
                             &Preferences::recordBeforeChanged, &Preferences::recordAfterChanged})
        watch(connect(prefs, shown, this, &SettingsScreen::rebuild));
    watch(connect(m_services.store, &LocalStore::accountsChanged, this, &SettingsScreen::rebuild));
    watch(connect(m_services.store, &LocalStore::locksChanged, this, &SettingsScreen::rebuild));
    // Fills the tiles for the first time, before any signal has come.
    rebuild();
}

// Puts the tiles in page order. Those of one section stand together, since the model marks the
// first and last tile of each section's panel.
QList<SettingsTile> SettingsScreen::tilesFor(const LocalStore& store)
{
    const QString content = QStringLiteral("Content"), playback = QStringLiteral("Playback"),
                  interface = QStringLiteral("Interface"), recording = QStringLiteral("Recording"),
                  parental = QStringLiteral("Parental Controls"),
                  account = QStringLiteral("Account");
    const bool resume = store.prefs()->resumeLast();
    const bool hideAdult = store.prefs()->hideAdult();
    // Empty when no profile is signed in. A profile without a name is shown by this id instead.
    const auto profile = store.profileId();

    QList<SettingsTile> tiles = {
        {content, "playlist", "Playlist & EPG", "Update content, auto-update, account info",
         SettingsAction::Playlist},
        {playback, "quality", "Preferred Quality", store.prefs()->preferredQuality(),
         SettingsAction::Quality},
        {playback, "subtitles", "Default Subtitle Language",
         languageLabel(store.prefs()->subtitleLang()), SettingsAction::Language},
        {playback, "speed", "Default Playback Speed", speedText(store.prefs()->playbackSpeed()),
         SettingsAction::Speed},
        {interface, "grid", "Multi-Screen", "Watch 2 / 4 / 6 / 9 channels",
         SettingsAction::Multiview},
        {interface, "history", "Resume Last Channel",
         onOff(resume, "On — start on your last channel"), SettingsAction::ResumeLast},
        {interface, "schedule", "EPG Time Format",
         store.prefs()->epg24h() ? QStringLiteral("24-hour") : QStringLiteral("12-hour"),
         SettingsAction::TimeFormat},
        {recording, "record", "Start Recordings Early", padText(store.prefs()->recordBefore()),
         SettingsAction::RecordBefore},
        {recording, "record", "Keep Recording After", padText(store.prefs()->recordAfter()),
         SettingsAction::RecordAfter},
        // Once the user set a PIN, no digits are shown to the room.
        {parental, "lock", "Change PIN",
         store.pinWasSet()
             ? QStringLiteral("A PIN is set — change it")
             : QStringLiteral("Default is ") + AppSettings::current().defaultParentalPin +
                   QStringLiteral(" — set a 4-digit PIN"),
         SettingsAction::ChangePin},
        {parental, hideAdult ? "eye_off" : "eye", "Hide Adult Categories",
         onOff(hideAdult, "On — adult content hidden"), SettingsAction::HideAdult},
        {account, "person", "Profiles",
         profile ? QStringLiteral("Signed in as ") + store.profileName().value_or(*profile) +
                       QStringLiteral(" · synced")
                 : QStringLiteral("Optional — sign in to sync across devices"),
         SettingsAction::Profiles},
    };
    tiles.append({account, "login", "Sign In Automatically",
                  onOff(store.prefs()->autoSignIn(), "On — the last account signs in at start"),
                  SettingsAction::AutoSignIn});
    // The switch is offered only from two saved logins up; with one there is nothing to switch to.
    const qsizetype saved = qsizetype(store.savedAccounts().size());
    if (saved > 1)
        tiles.append({account, "switch_account", "Switch Account",
                      QString::number(saved) + QStringLiteral(" saved logins"),
                      SettingsAction::SwitchAccount});
    // Appended after the optional tile so that it stays last; the final true marks it as
    // dangerous.
    tiles.append({account, "logout", "Sign Out", "Return to the login screen",
                  SettingsAction::SignOut, true});
    return tiles;
}

void SettingsScreen::rebuild()
{
    m_tiles.setTiles(tilesFor(*m_services.store));
}

// Goes by the tile's action and not its row number, because rows move: "Sign Out" is row 13 with
// one saved login and row 14 with two.
void SettingsScreen::activate(int row)
{
    if (row < 0 || row >= m_tiles.tiles().size())
        return;
    Preferences* prefs = m_services.store->prefs();
    switch (m_tiles.tiles()[row].action) {
    case SettingsAction::Playlist:
        m_services.navigator.push(QStringLiteral("/playlist-settings"));
        break;
    case SettingsAction::Multiview:
        m_services.navigator.push(QStringLiteral("/multiview"));
        break;
    case SettingsAction::Profiles:
        m_services.navigator.push(QStringLiteral("/profiles"));
        break;
    case SettingsAction::Quality:
        openPicker(Picker::Quality);
        break;
    case SettingsAction::Language:
        openPicker(Picker::Language);
        break;
    case SettingsAction::Speed:
        openPicker(Picker::Speed);
        break;
    case SettingsAction::TimeFormat:
        openPicker(Picker::TimeFormat);
        break;
    case SettingsAction::RecordBefore:
        openPicker(Picker::RecordBefore);
        break;
    case SettingsAction::RecordAfter:
        openPicker(Picker::RecordAfter);
        break;
    case SettingsAction::SwitchAccount:
        openPicker(Picker::Accounts);
        break;
    case SettingsAction::ResumeLast:
        // Only the setting is flipped; its change signal then rebuilds the tile's text.
        prefs->setResumeLast(!prefs->resumeLast());
        break;
    case SettingsAction::AutoSignIn:
        prefs->setAutoSignIn(!prefs->autoSignIn());
        break;
    case SettingsAction::ChangePin:
        // The returned task is dropped on purpose of the call's form: a QCoro task starts at once
        // and runs on without being awaited.
        changePin();
        break;
    case SettingsAction::HideAdult:
        toggleHideAdult();
        break;
    case SettingsAction::SignOut:
        signOut();
        break;
    }
}

// Fills the title, rows and marked row for one kind of picker, then notes the kind for choose().
void SettingsScreen::openPicker(Picker picker)
{
    const LocalStore& store = *m_services.store;
    QList<SettingsChoiceModel::Choice> choices;
    // Stays -1, no row marked, when the stored value matches none of the rows.
    int chosen = -1;
    switch (picker) {
    case Picker::Quality:
        m_pickerTitle = QStringLiteral("Preferred Quality");
        for (const QString& quality : qualities())
            choices.append({quality, {}});
        chosen = int(qualities().indexOf(store.prefs()->preferredQuality()));
        break;
    case Picker::Language:
        m_pickerTitle = QStringLiteral("Default Subtitle Language");
        for (const Language& language : languages()) {
            // Labels are compared, not codes, so an unknown stored code marks the "Off" row. The
            // size before the append is the index of the row about to be added.
            if (languageLabel(store.prefs()->subtitleLang()) == QLatin1String(language.label))
                chosen = int(choices.size());
            choices.append({QString::fromLatin1(language.label), {}});
        }
        break;
    case Picker::Speed:
        m_pickerTitle = QStringLiteral("Default Playback Speed");
        for (double speed : speeds()) {
            // Compared as shown text, so two doubles that differ slightly but read the same still
            // match.
            if (speedText(speed) == speedText(store.prefs()->playbackSpeed()))
                chosen = int(choices.size());
            choices.append({speedText(speed), {}});
        }
        break;
    case Picker::TimeFormat:
        m_pickerTitle = QStringLiteral("EPG Time Format");
        // 24-hour must stay row 0: choose() stores the setting as row == 0.
        choices = {{QStringLiteral("24-hour"), {}}, {QStringLiteral("12-hour"), {}}};
        chosen = store.prefs()->epg24h() ? 0 : 1;
        break;
    case Picker::RecordBefore:
    case Picker::RecordAfter: {
        const bool before = picker == Picker::RecordBefore;
        m_pickerTitle = before ? QStringLiteral("Start Recordings Early")
                               : QStringLiteral("Keep Recording After");
        // The stored minutes may lie outside the list: 7 would leave no row marked, while 5 marks
        // row 3.
        const int current = before ? store.prefs()->recordBefore() : store.prefs()->recordAfter();
        for (int minutes : padMinutes()) {
            if (minutes == current)
                chosen = int(choices.size());
            choices.append({padText(minutes), {}});
        }
        break;
    }
    case Picker::Accounts:
        m_pickerTitle = QStringLiteral("Switch Account");
        // The user name, and under it the server: one name is often used on several.
        for (const Json& account : store.savedAccounts()) {
            // One row for each saved login, in the store's order, since switchAccount uses the row
            // as an index into that list.
            const QString username = textOf(account, "username");
            const auto server = AuthService::serverById(textOf(account, "dnsProfileId"));
            // There may be no session, so it is tested before its user name is read.
            if (m_services.session && m_services.session->username == username)
                chosen = chosen < 0 ? int(choices.size()) : chosen;
            choices.append({username, server ? server->title : QString()});
        }
        break;
    case Picker::None:
        return;
    }
    // Set before the signals, so a handler that calls choose() at once finds the right kind.
    m_picker = picker;
    m_choices.setChoices(std::move(choices), chosen);
    emit pickerChanged();
    // Qt's emit expands to nothing, so this is a plain conditional that calls one of two signals.
    // Accounts have their own, as their rows can be forgotten as well as chosen.
    emit picker == Picker::Accounts ? accountsRequested() : pickerRequested();
}

// Stores the picked row in the setting the open picker stands for, or starts the account switch.
void SettingsScreen::choose(int row)
{
    // A row outside the list leaves the picker open for another try.
    if (row < 0 || row >= m_choices.rowCount())
        return;
    LocalStore* store = m_services.store;
    // The kind is cleared as it is read, so a repeated call falls to None and changes nothing.
    switch (std::exchange(m_picker, Picker::None)) {
    case Picker::Quality:
        store->prefs()->setPreferredQuality(qualities()[row]);
        break;
    case Picker::Language:
        store->prefs()->setSubtitleLang(QString::fromLatin1(languages()[row].code));
        break;
    case Picker::Speed:
        store->prefs()->setPlaybackSpeed(speeds()[row]);
        break;
    case Picker::TimeFormat:
        store->prefs()->setEpg24h(row == 0);
        break;
    case Picker::RecordBefore:
        store->prefs()->setRecordBefore(padMinutes()[row]);
        break;
    case Picker::RecordAfter:
        store->prefs()->setRecordAfter(padMinutes()[row]);
        break;
    case Picker::Accounts:
        switchAccount(row);
        break;
    case Picker::None:
        break;
    }
}

void SettingsScreen::switchTo(int row)
{
    // Acts only while the accounts picker is open, so an account's row is never stored as, say, a
    // quality.
    if (m_picker == Picker::Accounts)
        choose(row);
}

void SettingsScreen::forgetAccount(int row)
{
    if (m_picker != Picker::Accounts || row < 0 || row >= m_choices.rowCount())
        return;
    // Closes the picker first: its rows no longer match the saved logins once one is removed, and
    // a later choose() must not use them.
    m_picker = Picker::None;
    // Every saved login of that user name goes, whatever its server.
    m_services.store->removeAccount(m_choices.choices()[row].label);
}

// Signs in with another saved login, then sends the app to load that account's content.
QCoro::Task<> SettingsScreen::switchAccount(int row)
{
    const Json accounts = m_services.store->savedAccounts();
    // The list is read anew here, so the row is checked against its present length.
    if (row < 0 || size_t(row) >= accounts.size())
        co_return;
    // A copy of its own, as the fields are read after an await, when the store may have changed.
    const Json account = accounts[size_t(row)];
    QPointer<SettingsScreen> self(this);
    Services services = m_services;
    try {
        // The server list is loaded in a signed-in run; a typed-in server
        // needs none, so a backend that cannot be reached is no failure.
        QCoro::Task<QList<DnsProfile>> listing = services.servers->getActiveProfiles();
        // The returned list is not used here; the call is made so that the servers are loaded
        // before the sign-in.
        co_await std::move(listing);
    } catch (const AppError&) {
    }
    // Until the other account is let in, this one stays signed in with
    // everything kept of it; once it is, the sign-in drops what was kept.
    try {
        QCoro::Task<> signingIn =
            services.auth->login(textOf(account, "dnsProfileId"), textOf(account, "username"),
                                 textOf(account, "password"));
        co_await std::move(signingIn);
    } catch (const AppError& error) {
        // The notice is posted only while the screen exists; either way the switch ends here
        // without navigating.
        if (self)
            services.notices->post(QStringLiteral("Could not switch: ") + error.message());
        co_return;
    }
    if (self) {
        // Emitted before the navigation, which may take this screen away.
        emit switched();
        m_services.navigator.go(QStringLiteral("/loading"));
    }
}

// Asks for the current PIN and, if it is right, requests the entry of a new one. Nothing is stored
// here.
QCoro::Task<> SettingsScreen::changePin()
{
    QPointer<SettingsScreen> self(this);
    QCoro::Task<bool> asking = m_services.pins->verify(QStringLiteral("Enter current PIN"));
    const bool right = co_await std::move(asking);
    // A wrong PIN ends quietly here, and so does a screen that closed while the PIN was asked for.
    if (right && self)
        emit newPinRequested();
}

void SettingsScreen::newPinSaved()
{
    m_services.notices->post(QStringLiteral("PIN updated"), 4s);
}

QCoro::Task<> SettingsScreen::toggleHideAdult()
{
    // Taken before the await, so what follows it reaches the store without going through the
    // screen.
    LocalStore* store = m_services.store;
    QCoro::Task<bool> asking = m_services.pins->verify(QStringLiteral("Enter PIN"));
    // The setting is read after the PIN is accepted, so it flips the value of that moment and not
    // one from before the prompt.
    if (co_await std::move(asking))
        store->prefs()->setHideAdult(!store->prefs()->hideAdult());
}

QCoro::Task<> SettingsScreen::signOut()
{
    QPointer<SettingsScreen> self(this);
    QCoro::Task<> leaving = m_services.auth->logout();
    // The logout runs to its end even if the screen closes meanwhile; only the signal and the move
    // to the login page need the screen.
    co_await std::move(leaving);
    if (self) {
        emit signedOut();
        m_services.navigator.go(QStringLiteral("/login"));
    }
}

} // namespace velmora
