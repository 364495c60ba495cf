#pragma once

#include "core/playback/stream_reconnect.h"
#include "core/playback/video_engine.h"
#include "core/router/route_table.h"
#include "core/services/store/track_choices.h"
#include "player_control_row.h"
#include "shared/screens/screen.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

class LocalStore;

// The full-screen player behind "/player": opens the stream of its route,
// reopens it once when it fails or never starts, resumes and saves progress,
// picks the default subtitle language, offers "Skip Intro" and "Up Next",
// and answers the overlay's controls and the keys.
class PlayerScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(velmora::VideoEngine* engine READ engine NOTIFY engineChanged)
    Q_PROPERTY(QString title READ title NOTIFY argsChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY argsChanged)
    // A programme from a channel's archive: neither live nor a title of the catalogue.
    Q_PROPERTY(bool isCatchup READ isCatchup NOTIFY argsChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY argsChanged)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY argsChanged)
    Q_PROPERTY(QString searchTitle READ searchTitle NOTIFY argsChanged)

    Q_PROPERTY(double position READ position NOTIFY timeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY timeChanged)
    Q_PROPERTY(bool canSkipIntro READ canSkipIntro NOTIFY timeChanged)
    Q_PROPERTY(bool showUpNext READ showUpNext NOTIFY showUpNextChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    // A menu open or a drag on the seek bar: the overlay stays up meanwhile.
    Q_PROPERTY(bool overlayHeld READ overlayHeld WRITE setOverlayHeld NOTIFY overlayHeldChanged)
    // The volume level shows for a moment after a volume key changed it.
    Q_PROPERTY(bool volumeShown READ volumeShown NOTIFY volumeShownChanged)
    // "● LIVE", or "Paused" / "-0:42" when a live stream is paused or behind.
    Q_PROPERTY(QString liveBadge READ liveBadge NOTIFY playingChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY speedChanged)
    Q_PROPERTY(QString fit READ fit NOTIFY fitChanged)
    Q_PROPERTY(int sleepMinutes READ sleepMinutes NOTIFY sleepMinutesChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // "Reconnecting…" while a stream that dropped is brought back.
    Q_PROPERTY(QString reconnectText READ reconnectText NOTIFY reconnectTextChanged)
    Q_PROPERTY(QString aspectMessage READ aspectMessage NOTIFY aspectMessageChanged)
    Q_PROPERTY(QVariantList streamAudioTracks READ streamAudioTracks NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList streamSubtitleTracks READ streamSubtitleTracks NOTIFY tracksChanged)
    Q_PROPERTY(QString currentAudioId READ currentAudioId NOTIFY currentTracksChanged)
    Q_PROPERTY(QString currentSubtitleId READ currentSubtitleId NOTIFY currentTracksChanged)
    // The top bar as the remote reaches it: Up or Down from the picture.
    Q_PROPERTY(velmora::PlayerControlRow* controlRow READ controlRow CONSTANT)
    Q_PROPERTY(QVariantList speeds READ speeds CONSTANT)
    Q_PROPERTY(QVariantList sleepTimes READ sleepTimes CONSTANT)

public:
    struct Timings
    {
        std::chrono::milliseconds openTimeout{18000};
        // A stream that plays and then waits this long for data, with the
        // connection open and silent, is brought back as if it had dropped.
        std::chrono::milliseconds stallTimeout{10000};
        std::chrono::milliseconds hideDelay{4000};
        std::chrono::milliseconds progressInterval{15000};
        std::chrono::milliseconds aspectMessage{900};
        std::chrono::milliseconds sleepMinute{60000};
        std::chrono::milliseconds volumeShown{1500};
    };

    explicit PlayerScreen(QObject* parent = nullptr);
    ~PlayerScreen() override;

    // Set before open(); tests shorten the timers and use their own store.
    void setTimings(const Timings& timings) { m_timings = timings; }
    void setEngineConfig(const VideoEngine::Config& config) { m_engineConfig = config; }

    void setPlayerArgs(const PlayerArgs& args);

    // Opening and closing; `window` goes full screen while the player is shown.
    Q_INVOKABLE void open(QWindow* window = nullptr);
    Q_INVOKABLE void close();

    Q_INVOKABLE void openStream();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void saveProgress();
    Q_INVOKABLE void goNextEpisode();
    Q_INVOKABLE void skipIntro();
    std::optional<QString> nextEpisodeUrl() const;
    QString progressKey() const;
    bool tracksProgress() const;

    // Controls.
    Q_INVOKABLE void resetHideTimer();
    Q_INVOKABLE void seekRelative(double seconds);
    Q_INVOKABLE void seekTo(qint64 milliseconds);
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void setSpeed(double rate);
    Q_INVOKABLE void setSleep(int minutes);
    Q_INVOKABLE void cycleAspect();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void selectAudio(const QString& id);
    Q_INVOKABLE void openSubtitleMenu();
    Q_INVOKABLE void subtitlesOff();
    Q_INVOKABLE void selectSubtitle(const QString& id);
    Q_INVOKABLE void loadSubtitle(const QString& text, const QString& label,
                                  const QString& language);
    // Key-down only; true when the key was used.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);
    // A volume step in percent; unmutes first.
    Q_INVOKABLE void changeVolume(int step);
    Q_INVOKABLE void activateControl(velmora::PlayerControlRow::Control control);
    PlayerControlRow* controlRow() { return &m_controlRow; }
    Q_INVOKABLE void leave();

    // Display helpers.
    Q_INVOKABLE static QString formatDuration(double seconds);
    Q_INVOKABLE static QString audioLabel(const QVariantMap& track);
    Q_INVOKABLE static QString speedText(double rate);
    Q_INVOKABLE static QString sleepLabel(int minutes);
    Q_INVOKABLE static QString fitLabel(const QString& fit);
    // The first track whose language or title holds an alias of the code.
    static std::optional<QString> defaultSubtitleId(const QVariantList& tracks,
                                                    const QString& preferred);
    static QVariantList speeds();
    // The stream variant the "Preferred Quality" setting asks of an
    // adaptive stream: "max", a bit-rate ceiling, "min"; none for "Auto".
    static std::optional<QString> variantFor(const QString& quality);
    static QVariantList sleepTimes();

    VideoEngine* engine() const { return m_engine.get(); }
    QString title() const { return m_args.title; }
    bool isLive() const { return m_args.type == PlaybackKind::Live; }
    bool isCatchup() const { return m_args.type == PlaybackKind::Catchup; }
    bool isRecording() const { return m_args.type == PlaybackKind::Recording; }
    QString reconnectText() const { return m_reconnect.text(); }
    StreamReconnect& reconnect() { return m_reconnect; }
    bool isSeries() const
    {
        return m_args.season.has_value() || m_args.type == PlaybackKind::Episode;
    }
    QString searchTitle() const { return m_args.ctitle.value_or(m_args.title); }
    std::optional<int> season() const { return m_args.season; }
    std::optional<int> episodeNumber() const { return m_args.episode; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool canSkipIntro() const;
    bool showUpNext() const { return m_showUpNext; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool overlayHeld() const { return m_overlayHeld; }
    void setOverlayHeld(bool held);
    bool volumeShown() const { return m_volumeTimer.isActive(); }
    QString liveBadge() const;
    double volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    // Also from the moment a stream opens until its first picture.
    bool buffering() const { return m_engine && (m_buffering || !m_started); }
    bool playing() const { return m_engine && m_engine->isPlaying(); }
    double speed() const { return m_speed; }
    QString speedLabel() const { return speedText(m_speed); }
    QString fit() const { return m_fit; }
    int sleepMinutes() const { return m_sleepMinutes; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    QString aspectMessage() const { return m_aspectMessage; }
    QVariantList streamAudioTracks() const;
    QVariantList streamSubtitleTracks() const;
    QString currentAudioId() const { return m_currentAudioId.value_or(QString()); }
    QString currentSubtitleId() const { return m_currentSubtitleId.value_or(QString()); }
    bool subtitleDefaultApplied() const { return m_subtitleDefaultApplied; }
    bool retried() const { return m_retried; }
    bool navigatedNext() const { return m_navigatedNext; }

signals:
    void argsChanged();
    void engineChanged();
    void timeChanged();
    void showUpNextChanged();
    void controlsVisibleChanged();
    void overlayHeldChanged();
    void volumeShownChanged();
    // Playing or paused, and the live badge that follows it.
    void playingChanged();
    void volumeChanged();
    void mutedChanged();
    void bufferingChanged();
    void speedChanged();
    void fitChanged();
    void sleepMinutesChanged();
    void errorChanged();
    void reconnectTextChanged();
    void aspectMessageChanged();
    // The stream's audio and subtitle tracks.
    void tracksChanged();
    // The audio and subtitle tracks in use.
    void currentTracksChanged();
    // The view answers these through the router.
    void subtitleMenuRequested();
    // The view opens that control's menu with the keys in it.
    void controlMenuRequested(velmora::PlayerControlRow::Control control);

protected:
    void rest() override;
    void resume() override;

private:
    // A movie or episode reopened comes back where it was; live comes back
    // at now. Until the seek lands the new stream reports its start, which
    // is never saved over the place it was.
    void keepPlaceForReopen();
    void subscribe();
    void onPosition();
    void onDuration();
    void onCompleted();
    void onTracks();
    void onStreamError(const QString& message);
    void showError(const QString& message);
    // The title's remembered tracks, once its stream's own are known.
    std::optional<store::TrackChoice> rememberedTracks() const;
    bool streamTracksKnown() const;
    void restoreAudio();
    void applyDefaultSubtitle(const QVariantList& tracks);
    bool restoreSubtitle(const store::SubtitlePick& pick);
    void startProgressTracking();
    void enterImmersive(QWindow* window);
    void leaveImmersive();
    void showControls(bool visible);
    void refreshControlRow();
    void okOnPicture(int key);
    void placeSubtitles();
    void onPlaying();

    PlayerArgs m_args;
    Timings m_timings;
    VideoEngine::Config m_engineConfig = VideoEngine::defaults();
    std::unique_ptr<VideoEngine> m_engine;
    QPointer<QWindow> m_window;

    bool m_opened = false;
    bool m_closed = false;
    bool m_controlsVisible = true;
    bool m_overlayHeld = false;
    QTimer m_hideTimer;
    QTimer m_volumeTimer;
    bool m_started = false; // the stream opened last has shown a picture
    double m_behind = 0;    // seconds a live stream lost to pauses
    QElapsedTimer m_pausedFor;
    double m_volume = 1.0;
    bool m_muted = false;
    int m_volumeBeforeMute = 100;
    double m_position = 0;
    double m_reached = 0;       // where the stream was when it last played, for a reopen
    bool m_playedToEnd = false; // saved as watched whole, whatever the last position read
    StreamReconnect m_reconnect;
    double m_duration = 0;
    bool m_buffering = false;
    double m_speed = 1.0;
    QTimer m_progressTimer;
    QString m_fit = QStringLiteral("contain");
    QTimer m_sleepTimer;
    int m_sleepMinutes = 0;
    bool m_navigatedNext = false;
    bool m_showUpNext = false;
    std::optional<QString> m_error;
    bool m_retried = false;
    QTimer m_openTimer;
    QTimer m_stallTimer;
    QVariantList m_audioTracks;
    QVariantList m_subtitleTracks;
    std::optional<QString> m_currentAudioId;
    std::optional<QString> m_currentSubtitleId;
    bool m_subtitleDefaultApplied = false;
    bool m_audioRestored = false;
    std::optional<qint64> m_resumeAt;
    std::optional<qint64> m_resumeFloor; // no save below it before the seek lands
    QString m_aspectMessage;
    QTimer m_aspectTimer;
    PlayerControlRow m_controlRow;
};

} // namespace velmora
