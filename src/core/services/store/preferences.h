#pragma once

#include "store_part.h"

#include <QObject>
#include <QString>
#include <algorithm>

namespace velmora {

// The settings, kept in the store file under "prefs", each a JSON value
// under its own name. Each setting is a typed property with a signal of its
// own, so a screen wakes only for the settings it shows. A value of the
// wrong shape in the file reads as the setting's default.
class Preferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hideAdult READ hideAdult WRITE setHideAdult NOTIFY hideAdultChanged)
    Q_PROPERTY(bool resumeLast READ resumeLast WRITE setResumeLast NOTIFY resumeLastChanged)
    Q_PROPERTY(bool autoSignIn READ autoSignIn WRITE setAutoSignIn NOTIFY autoSignInChanged)
    Q_PROPERTY(bool epg24h READ epg24h WRITE setEpg24h NOTIFY epg24hChanged)
    Q_PROPERTY(QString preferredQuality READ preferredQuality WRITE setPreferredQuality NOTIFY
                   preferredQualityChanged)
    Q_PROPERTY(
        QString subtitleLang READ subtitleLang WRITE setSubtitleLang NOTIFY subtitleLangChanged)
    Q_PROPERTY(
        double playbackSpeed READ playbackSpeed WRITE setPlaybackSpeed NOTIFY playbackSpeedChanged)
    Q_PROPERTY(
        AutoUpdate playlistAuto READ playlistAuto WRITE setPlaylistAuto NOTIFY playlistAutoChanged)
    // Minutes a scheduled recording starts early and ends late (0 to 60).
    Q_PROPERTY(int recordBefore READ recordBefore WRITE setRecordBefore NOTIFY recordBeforeChanged)
    Q_PROPERTY(int recordAfter READ recordAfter WRITE setRecordAfter NOTIFY recordAfterChanged)
    Q_PROPERTY(AutoUpdate epgAuto READ epgAuto WRITE setEpgAuto NOTIFY epgAutoChanged)
    Q_PROPERTY(qint64 playlistLastUpdate READ playlistLastUpdate WRITE setPlaylistLastUpdate NOTIFY
                   playlistLastUpdateChanged)
    Q_PROPERTY(
        qint64 epgLastUpdate READ epgLastUpdate WRITE setEpgLastUpdate NOTIFY epgLastUpdateChanged)

public:
    // When the catalogue or the guide is fetched anew by itself.
    enum class AutoUpdate { Off, Startup, Daily, Weekly };
    Q_ENUM(AutoUpdate)

    explicit Preferences(store::Writer& writer, QObject* parent = nullptr);

    // Takes the file's "prefs" object whole; every setting tells it may
    // have changed.
    void read(const Json& prefs);
    const Json& json() const { return m_prefs; }
    Json& json() { return m_prefs; }

    // A value by its name, as kept: the parental locks keep their list here,
    // and tests store values of the wrong shape. `set` writes the file and
    // signals the setting when the value differs from the one kept.
    Json value(const QString& key, const Json& fallback) const;
    void set(const QString& key, const Json& value);

    bool hideAdult() const { return flag("hideAdult", false); }
    void setHideAdult(bool value) { set(QStringLiteral("hideAdult"), value); }
    // Live TV starts on the channel watched last.
    bool resumeLast() const { return flag("resumeLast", true); }
    void setResumeLast(bool value) { set(QStringLiteral("resumeLast"), value); }
    // The last account signs in at start ("Sign In Automatically").
    bool autoSignIn() const { return flag("autoSignIn", true); }
    void setAutoSignIn(bool value) { set(QStringLiteral("autoSignIn"), value); }
    bool epg24h() const { return flag("epg24h", true); }
    void setEpg24h(bool value) { set(QStringLiteral("epg24h"), value); }
    QString preferredQuality() const { return text("preferredQuality", "Auto"); }
    void setPreferredQuality(const QString& value)
    {
        set(QStringLiteral("preferredQuality"), value.toStdString());
    }
    // A language code, or "off".
    QString subtitleLang() const { return text("subtitleLang", "off"); }
    void setSubtitleLang(const QString& value)
    {
        set(QStringLiteral("subtitleLang"), value.toStdString());
    }
    double playbackSpeed() const { return number("playbackSpeed", 1.0); }
    void setPlaybackSpeed(double value) { set(QStringLiteral("playbackSpeed"), value); }
    AutoUpdate playlistAuto() const { return autoUpdate("playlistAuto"); }
    void setPlaylistAuto(AutoUpdate value) { setAutoUpdate("playlistAuto", value); }
    AutoUpdate epgAuto() const { return autoUpdate("epgAuto"); }
    void setEpgAuto(AutoUpdate value) { setAutoUpdate("epgAuto", value); }
    // Milliseconds since 1970 of the last whole update; 0 for never.
    qint64 playlistLastUpdate() const { return qint64(number("playlistLastUpdate", 0)); }
    void setPlaylistLastUpdate(qint64 ms) { set(QStringLiteral("playlistLastUpdate"), ms); }
    qint64 epgLastUpdate() const { return qint64(number("epgLastUpdate", 0)); }
    void setEpgLastUpdate(qint64 ms) { set(QStringLiteral("epgLastUpdate"), ms); }

    int recordBefore() const { return minutes("recordBefore", 1); }
    void setRecordBefore(int value) { set(QStringLiteral("recordBefore"), clampMinutes(value)); }
    int recordAfter() const { return minutes("recordAfter", 5); }
    void setRecordAfter(int value) { set(QStringLiteral("recordAfter"), clampMinutes(value)); }

    QString text(const char* key, const char* fallback) const;
    bool flag(const char* key, bool fallback) const;
    double number(const char* key, double fallback) const;

signals:
    void hideAdultChanged();
    void resumeLastChanged();
    void autoSignInChanged();
    void epg24hChanged();
    void preferredQualityChanged();
    void subtitleLangChanged();
    void playbackSpeedChanged();
    void playlistAutoChanged();
    void epgAutoChanged();
    void playlistLastUpdateChanged();
    void epgLastUpdateChanged();
    void recordBeforeChanged();
    void recordAfterChanged();

private:
    static constexpr int kMaxPadMinutes = 60;
    static int clampMinutes(int value) { return std::clamp(value, 0, kMaxPadMinutes); }
    int minutes(const char* key, int fallback) const
    {
        const double value = number(key, fallback);
        return value >= 0 && value <= kMaxPadMinutes ? int(value) : fallback;
    }
    AutoUpdate autoUpdate(const char* key) const;
    void setAutoUpdate(const char* key, AutoUpdate value);
    void announce(const std::string& key);

    store::Writer& m_writer;
    Json m_prefs = Json::object();
};

} // namespace velmora
