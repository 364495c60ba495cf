#pragma once

#include "settings_models.h"
#include "shared/screens/screen.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

namespace velmora {

class XtreamSession;

// "/playlist-settings": reloads the provider's catalogue and guide by hand
// (showing how far each has got), the automatic reloads, and the account
// as the provider described it at sign-in.
class PlaylistSettingsScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(QStringList autoLabels READ autoLabels CONSTANT)
    // Places among autoLabels, in the order of Preferences::AutoUpdate.
    Q_PROPERTY(int playlistAuto READ playlistAuto NOTIFY playlistAutoChanged)
    Q_PROPERTY(int epgAuto READ epgAuto NOTIFY epgAutoChanged)
    Q_PROPERTY(bool playlistBusy READ playlistBusy NOTIFY playlistBusyChanged)
    Q_PROPERTY(bool epgBusy READ epgBusy NOTIFY epgBusyChanged)
    Q_PROPERTY(QString playlistProgress READ playlistProgress NOTIFY playlistProgressChanged)
    Q_PROPERTY(QString epgProgress READ epgProgress NOTIFY epgProgressChanged)
    Q_PROPERTY(QString lastUpdates READ lastUpdates NOTIFY lastUpdatesChanged)
    Q_PROPERTY(QString expiryWarning READ expiryWarning NOTIFY expiryWarningChanged)
    Q_PROPERTY(velmora::SettingsChoiceModel* account READ account CONSTANT)
    // What the account card is about: "Xtream Codes account", or "Playlist".
    Q_PROPERTY(QString accountTitle READ accountTitle CONSTANT)
    Q_PROPERTY(velmora::SettingsChoiceModel* choices READ choices CONSTANT)
    Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY pickerTitleChanged)

public:
    // What is fetched anew: the catalogue or the guide.
    enum class Feed { Playlist, Guide };
    Q_ENUM(Feed)

    static constexpr int kWarnDays = 7;

    // "never", "just now", "5m ago", "3h ago", "2d ago".
    static QString fmtAgo(qint64 thenMs, qint64 nowMs);
    // "Mar 5, 2026", in local time.
    static QString fmtDate(const QDateTime& when);
    // The account card's rows: "Username", "Password" (masked), "Expires",
    // "Status", "Connections".
    static QList<SettingsChoiceModel::Choice> accountRows(const XtreamSession& session);
    // "" unless the account ends within a week (or has ended).
    static QString expiryWarningFor(const XtreamSession& session, const QDateTime& now);
    explicit PlaylistSettingsScreen(QObject* parent = nullptr);

    QStringList autoLabels() const;
    int playlistAuto() const;
    int epgAuto() const;
    bool playlistBusy() const { return m_playlistBusy; }
    bool epgBusy() const { return m_epgBusy; }
    QString playlistProgress() const;
    QString epgProgress() const;
    QString lastUpdates() const;
    QString expiryWarning() const;
    SettingsChoiceModel* account() { return &m_account; }
    QString accountTitle() const;
    SettingsChoiceModel* choices() { return &m_choices; }
    QString pickerTitle() const
    {
        return m_picking == Feed::Guide ? QStringLiteral("Auto-update EPG")
                                        : QStringLiteral("Auto-update playlist");
    }

    // `index` among autoLabels.
    Q_INVOKABLE void setAuto(velmora::PlaylistSettingsScreen::Feed feed, int index);
    // Offers the choices for `feed` in `choices`; choose() stores one.
    Q_INVOKABLE void openAuto(velmora::PlaylistSettingsScreen::Feed feed);
    Q_INVOKABLE void choose(int index);
    // Back to the page under it, or to Settings.
    Q_INVOKABLE void back();
    // Each does nothing while its own reload runs.
    Q_INVOKABLE void updatePlaylist() { reloadPlaylist(); }
    // Stops the playlist's download; the catalogue in use stays.
    Q_INVOKABLE void cancelPlaylist();
    Q_INVOKABLE void updateEpg() { reloadEpg(); }

    QCoro::Task<> reloadPlaylist();
    QCoro::Task<> reloadEpg();

signals:
    void playlistAutoChanged();
    void epgAutoChanged();
    void playlistBusyChanged();
    void epgBusyChanged();
    void playlistProgressChanged();
    void epgProgressChanged();
    void lastUpdatesChanged();
    void expiryWarningChanged();
    void pickerTitleChanged();
    void pickerRequested();

protected:
    void watchServices() override;

private:
    void setPlaylistBusy(bool busy);
    void setEpgBusy(bool busy);

    SettingsChoiceModel m_account;
    SettingsChoiceModel m_choices;
    std::optional<Feed> m_picking; // whose choices `choices` offers
    bool m_playlistBusy = false;
    bool m_playlistCancelled = false;
    bool m_epgBusy = false;
};

} // namespace velmora
