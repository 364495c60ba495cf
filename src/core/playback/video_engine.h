#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace velmora {

// The libmpv handle shared between the engine and the video outputs drawing
// it: the last owner destroys it, so a render context is always freed before
// the handle it was made from.
using MpvHandle = std::shared_ptr<mpv_handle>;

// One libmpv player. Every report arrives as a property change on the thread
// that owns the engine; mpv's own thread only wakes that thread up.
class VideoEngine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens create their engines")

    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY completedChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(QVariantList audioTracks READ audioTracks NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTracks NOTIFY tracksChanged)
    Q_PROPERTY(QString currentAudioId READ currentAudioId NOTIFY currentTracksChanged)
    Q_PROPERTY(QString currentSubtitleId READ currentSubtitleId NOTIFY currentTracksChanged)

public:
    struct Config
    {
        QString logLevel = QStringLiteral("warn");
        qint64 demuxerBytes = 32 * 1024 * 1024; // forward and back buffer alike
        QString hwdec = QStringLiteral("auto-safe");
        // "libmpv" draws through a VideoOutput; "null" plays without a picture.
        QString videoOutput = QStringLiteral("libmpv");
        QString audioOutput; // empty: the desktop's sound server or ALSA
    };

    explicit VideoEngine(const Config& config, QObject* parent = nullptr);
    ~VideoEngine() override;

    // Configuration used when a caller gives none: tests and headless runs
    // switch every engine of the process to null outputs here.
    static Config& defaults();

    void open(const QString& url);
    // Ends playback; the picture goes black.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void seek(double seconds);
    void setRate(double rate);
    Q_INVOKABLE void setVolume(int volume);
    // "auto", "no" or a track id from the lists.
    Q_INVOKABLE void selectAudio(const QString& id);
    Q_INVOKABLE void selectSubtitle(const QString& id);
    // Adds subtitle text kept in memory as a new track and selects it.
    void addSubtitleText(const QString& text, const QString& title, const QString& language);
    void setOption(const char* name, const QString& value);
    // How the account's stream this engine holds is named to the user when
    // another stream is refused for it ("live TV (BBC One)").
    void setHolderName(const QString& who) { m_holderName = who; }

    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool isPlaying() const { return m_playing; }
    bool isCompleted() const { return m_completed; }
    // The provider refused the stream opened last (an HTTP 4xx): opening it
    // again will not help.
    bool refused() const { return m_refused; }
    int volume() const { return m_volume; }
    bool isBuffering() const { return m_buffering; }
    QVariantList audioTracks() const { return m_audioTracks; }
    QVariantList subtitleTracks() const { return m_subtitleTracks; }
    QString currentAudioId() const { return m_currentAudioId; }
    QString currentSubtitleId() const { return m_currentSubtitleId; }

    MpvHandle handle() const { return m_handle; }
    // An engine that draws through a VideoOutput opens its stream once the
    // output's render context exists: libmpv gives up on the picture of a
    // stream that starts without one.
    void attachOutput();
    void detachOutput();

signals:
    void positionChanged();
    void durationChanged();
    void playingChanged();
    void completedChanged();
    void volumeChanged();
    void bufferingChanged();
    void tracksChanged();
    void currentTracksChanged();
    // Only the engine's short error text, never its log: that can name the URL.
    void errorOccurred(const QString& text);
    // The stream was not opened: the account's streams are all in use, and
    // `text` says by what (see StreamLedger).
    void streamsInUse(const QString& text);

private:
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void handlePropertyChange(const mpv_event& event);
    void command(std::initializer_list<QByteArray> arguments);
    // Plays `address`, with the headers it carries (see StreamAddress).
    void loadFile(const QString& address);
    void setProperty(const char* name, const QByteArray& value);

    MpvHandle m_handle;
    QString m_holderName = QStringLiteral("another player");
    int m_serial = 0; // tells the engines apart in the frame log
    bool m_waitsForOutput = false;
    std::optional<QString> m_pendingUrl;
    double m_position = 0;
    double m_duration = 0;
    bool m_paused = false;
    bool m_idle = true;
    bool m_playing = false;
    bool m_completed = false;
    bool m_refused = false;
    std::optional<QString> m_pendingError; // told once the events are drained
    int m_volume = 100;
    bool m_buffering = false;
    QVariantList m_audioTracks;
    QVariantList m_subtitleTracks;
    QString m_currentAudioId;
    QString m_currentSubtitleId;
};

} // namespace velmora
