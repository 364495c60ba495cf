#pragma once

#include "settings_models.h"
#include "shared/screens/screen.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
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
    Q_PROPERTY(int playlistAuto READ playlistAuto NOTIFY changed)
    Q_PROPERTY(int epgAuto READ epgAuto NOTIFY changed)
    Q_PROPERTY(bool playlistBusy READ playlistBusy NOTIFY changed)
    Q_PROPERTY(bool epgBusy READ epgBusy NOTIFY changed)
    Q_PROPERTY(QString playlistProgress READ playlistProgress NOTIFY progressChanged)
    Q_PROPERTY(QString epgProgress READ epgProgress NOTIFY progressChanged)
    Q_PROPERTY(QString lastUpdates READ lastUpdates NOTIFY changed)
    Q_PROPERTY(QString expiryWarning READ expiryWarning NOTIFY changed)
    Q_PROPERTY(velmora::SettingsChoiceModel* account READ account CONSTANT)
    Q_PROPERTY(velmora::SettingsChoiceModel* choices READ choices CONSTANT)
    Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY changed)

public:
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
    // The stored automatic-reload value's place among the choices; 0 ("off")
    // for one not offered.
    static int autoIndex(const QString& stored);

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
    SettingsChoiceModel* choices() { return &m_choices; }
    QString pickerTitle() const
    {
        return m_autoKey == u"epgAuto" ? QStringLiteral("Auto-update EPG")
                                       : QStringLiteral("Auto-update playlist");
    }

    // `key`: "playlistAuto" or "epgAuto"; `index` among autoLabels.
    Q_INVOKABLE void setAuto(const QString& key, int index);
    // Offers the choices of `key` in `choices`; choose() stores one.
    Q_INVOKABLE void openAuto(const QString& key);
    Q_INVOKABLE void choose(int index);
    // Each does nothing while its own reload runs.
    Q_INVOKABLE void updatePlaylist() { reloadPlaylist(); }
    // Stops the playlist's download; the catalogue in use stays.
    Q_INVOKABLE void cancelPlaylist();
    Q_INVOKABLE void updateEpg() { reloadEpg(); }

    QCoro::Task<> reloadPlaylist();
    QCoro::Task<> reloadEpg();

signals:
    void changed();
    void progressChanged();
    void pickerRequested();

protected:
    void watchServices() override;

private:
    void rebuild();

    SettingsChoiceModel m_account;
    SettingsChoiceModel m_choices;
    QString m_autoKey;
    bool m_playlistBusy = false;
    bool m_playlistCancelled = false;
    bool m_epgBusy = false;
};

} // namespace velmora
