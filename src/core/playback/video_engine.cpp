#include "video_engine.h"

#include "audio_outputs.h"
#include "core/diagnostics/frame_log.h"
#include "hardware_decoding.h"
#include "stream_address.h"
#include "stream_ledger.h"

#include <QVariantMap>
#include <cmath>
#include <cstring>
#include <mpv/client.h>

namespace velmora {

namespace {

enum Observed : uint64_t {
    TimePos = 1,
    Duration,
    Pause,
    IdleActive,
    EofReached,
    Volume,
    PausedForCache,
    TrackList,
    DroppedByOutput,
    DroppedByDecoder,
};

QVariant fromNode(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return bool(node.u.flag);
    case MPV_FORMAT_INT64:
        return qlonglong(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(fromNode(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), fromNode(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

QVariantMap pseudoTrack(const char* id)
{
    return {{QStringLiteral("id"), QString::fromLatin1(id)}};
}

// The engine's pseudo-tracks come first, then its tracks of one type in its
// own order, each as {id, title, lang} with absent parts left out.
struct SplitTracks
{
    QVariantList audio{pseudoTrack("auto"), pseudoTrack("no")};
    QVariantList subtitles{pseudoTrack("auto"), pseudoTrack("no")};
    QString currentAudio = QStringLiteral("no");
    QString currentSubtitle = QStringLiteral("no");
};

SplitTracks splitTracks(const QVariantList& tracks)
{
    SplitTracks split;
    for (const QVariant& value : tracks) {
        const QVariantMap source = value.toMap();
        const QString type = source.value(QStringLiteral("type")).toString();
        if (type != u"audio" && type != u"sub")
            continue;
        QVariantMap track{{QStringLiteral("id"), source.value(QStringLiteral("id")).toString()}};
        for (const char* key : {"title", "lang"}) {
            const QString text = source.value(QString::fromLatin1(key)).toString();
            if (!text.isEmpty())
                track.insert(QString::fromLatin1(key), text);
        }
        const bool selected = source.value(QStringLiteral("selected")).toBool();
        if (type == u"audio") {
            split.audio.append(track);
            if (selected)
                split.currentAudio = track.value(QStringLiteral("id")).toString();
        } else {
            split.subtitles.append(track);
            if (selected)
                split.currentSubtitle = track.value(QStringLiteral("id")).toString();
        }
    }
    return split;
}

template <typename T> bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

VideoEngine::Config& VideoEngine::defaults()
{
    static Config config;
    return config;
}

VideoEngine::VideoEngine(const Config& config, QObject* parent)
    : QObject(parent), m_waitsForOutput(config.videoOutput == u"libmpv")
{
    static int made = 0;
    m_serial = ++made;
    mpv_handle* raw = mpv_create();
    if (!raw)
        qFatal("Velmora TV: the video engine could not be created");
    m_handle = MpvHandle(raw, mpv_terminate_destroy);

    const auto option = [raw](const char* name, const QString& value) {
        mpv_set_option_string(raw, name, value.toUtf8().constData());
    };
    option("config", QStringLiteral("no")); // no user configuration, scripts or key bindings
    option("load-scripts", QStringLiteral("no"));
    option("ytdl", QStringLiteral("no")); // never hand a stream URL to an outside program
    option("input-default-bindings", QStringLiteral("no"));
    option("terminal", QStringLiteral("no"));
    option("msg-level", QStringLiteral("all=") + config.logLevel);
    option("vo", config.videoOutput);
    // The desktop's sound servers that are there, then ALSA, then silence:
    // without a sound device the audio track stays chosen (it is what the
    // user picked, and the menus say so) and plays to nowhere. The engine's
    // own last resort (through SDL) keeps state for the whole process, which
    // engines opening and closing at once (multiview) leave so that one of
    // them never finishes closing, and the window with it.
    option("ao", config.audioOutput.isEmpty() ? presentAudioOutputs() : config.audioOutput);
    // Nor its built-in scripts (statistics, console, automatic profiles):
    // never used here, they would cost every engine threads of their own.
    option("load-stats-overlay", QStringLiteral("no"));
    option("load-osd-console", QStringLiteral("no"));
    option("load-auto-profiles", QStringLiteral("no"));
    const QString hwdec = config.hwdec == u"auto-safe" ? hardwareDecoding() : config.hwdec;
    option("hwdec", hwdec);
    // The picture's interop with the decoder is probed too (CUDA among them):
    // without hardware decoding there is nothing to share.
    if (hwdec == u"no")
        option("gpu-hwdec-interop", QStringLiteral("no"));
    option("demuxer-max-bytes", QString::number(config.demuxerBytes));
    option("demuxer-max-back-bytes", QString::number(config.demuxerBytes));
    // At the end the picture stays on its last frame and eof-reached reports it.
    option("keep-open", QStringLiteral("yes"));
    option("idle", QStringLiteral("yes"));
    if (mpv_initialize(raw) < 0)
        qFatal("Velmora TV: the video engine could not be started");
    // Messages are requested so that mpv does not buffer them elsewhere; they
    // are dropped unread because they can contain stream URLs.
    mpv_request_log_messages(raw, config.logLevel.toUtf8().constData());

    mpv_observe_property(raw, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, Pause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(raw, IdleActive, "idle-active", MPV_FORMAT_FLAG);
    mpv_observe_property(raw, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(raw, Volume, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(raw, TrackList, "track-list", MPV_FORMAT_NODE);
    // Only for the frame log a long-playback benchmark reads; mpv counts
    // them again from 0 for every stream it opens.
    mpv_observe_property(raw, DroppedByOutput, "frame-drop-count", MPV_FORMAT_INT64);
    mpv_observe_property(raw, DroppedByDecoder, "decoder-frame-drop-count", MPV_FORMAT_INT64);

    // Called on mpv's thread: only queue a drain on ours. The callback is
    // removed in the destructor before this object goes away.
    mpv_set_wakeup_callback(
        raw,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<VideoEngine*>(self), &VideoEngine::drainEvents,
                                      Qt::QueuedConnection);
        },
        this);
}

VideoEngine::~VideoEngine()
{
    StreamLedger::instance().release(this);
    mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
    // Stops sound and network at once, even when an output still holds the
    // handle for a moment to free its render context.
    command({"stop"});
}

void VideoEngine::command(std::initializer_list<QByteArray> arguments)
{
    std::vector<const char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(argument.constData());
    argv.push_back(nullptr);
    mpv_command_async(m_handle.get(), 0, argv.data());
}

void VideoEngine::setProperty(const char* name, const QByteArray& value)
{
    mpv_set_property_string(m_handle.get(), name, value.constData());
}

void VideoEngine::setOption(const char* name, const QString& value)
{
    setProperty(name, value.toUtf8());
}

void VideoEngine::loadFile(const QString& address)
{
    // The headers a playlist asks for go with this file only, as its own
    // options; "%N%" quotes a value of N bytes whatever it holds.
    const StreamAddress stream = StreamAddress::split(address);
    QByteArrayList options;
    const auto option = [&options](const char* name, const QString& value) {
        if (value.isEmpty())
            return;
        const QByteArray bytes = value.toUtf8();
        options.append(QByteArray(name) + "=%" + QByteArray::number(bytes.size()) + '%' + bytes);
    };
    option("user-agent", stream.userAgent);
    option("referrer", stream.referrer);
    if (options.isEmpty())
        command({"loadfile", stream.url.toUtf8(), "replace"});
    else if (mpv_client_api_version() >= MPV_MAKE_VERSION(2, 3)) // an index comes first
        command({"loadfile", stream.url.toUtf8(), "replace", "-1", options.join(',')});
    else
        command({"loadfile", stream.url.toUtf8(), "replace", options.join(',')});
}

namespace {

// A stream from a server, which the account's limit counts; a file on disk
// (a recording) is not.
bool fromServer(const QString& url)
{
    return url.contains(QStringLiteral("://")) && !url.startsWith(QStringLiteral("file://")) &&
           !url.startsWith(QStringLiteral("appending://"));
}

} // namespace

void VideoEngine::open(const QString& url)
{
    m_refused = false;
    if (!fromServer(url)) {
        StreamLedger::instance().release(this);
    } else if (const std::optional<QString> refusal =
                   StreamLedger::instance().take(this, m_holderName)) {
        stop();
        emit streamsInUse(*refusal);
        return;
    }
    if (assign(m_completed, false))
        emit completedChanged();
    if (assign(m_buffering, true))
        emit bufferingChanged();
    setProperty("pause", "no");
    if (m_waitsForOutput) {
        m_pendingUrl = url;
        return;
    }
    loadFile(url);
}

void VideoEngine::attachOutput()
{
    m_waitsForOutput = false;
    if (const std::optional<QString> url = std::exchange(m_pendingUrl, std::nullopt))
        loadFile(*url);
}

void VideoEngine::detachOutput()
{
    m_waitsForOutput = true;
}

void VideoEngine::stop()
{
    StreamLedger::instance().release(this);
    m_pendingUrl.reset();
    command({"stop"});
    if (assign(m_buffering, false))
        emit bufferingChanged();
}

void VideoEngine::play()
{
    setProperty("pause", "no");
}

void VideoEngine::pause()
{
    setProperty("pause", "yes");
}

void VideoEngine::seek(double seconds)
{
    command({"seek", QByteArray::number(std::max(0.0, seconds), 'f', 3), "absolute"});
}

void VideoEngine::setRate(double rate)
{
    setProperty("speed", QByteArray::number(rate, 'g', 6));
}

void VideoEngine::setVolume(int volume)
{
    setProperty("volume", QByteArray::number(std::clamp(volume, 0, 100)));
}

void VideoEngine::selectAudio(const QString& id)
{
    setProperty("aid", id.toUtf8());
}

void VideoEngine::selectSubtitle(const QString& id)
{
    setProperty("sid", id.toUtf8());
}

void VideoEngine::addSubtitleText(const QString& text, const QString& title,
                                  const QString& language)
{
    command({"sub-add", "memory://" + text.toUtf8(), "select", title.toUtf8(), language.toUtf8()});
}

void VideoEngine::drainEvents()
{
    while (m_handle) {
        mpv_event* event = mpv_wait_event(m_handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    // mpv hands out its log lines only once its other events are out, so a
    // failure is told when both are read: by then refused() knows why.
    if (std::optional<QString> error = std::exchange(m_pendingError, std::nullopt))
        emit errorOccurred(*error);
}

void VideoEngine::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(event);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (assign(m_buffering, false))
            emit bufferingChanged();
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            if (assign(m_buffering, false))
                emit bufferingChanged();
            m_pendingError = QString::fromUtf8(mpv_error_string(end->error));
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        // Read for one fact only, never kept or shown: the lines can hold the
        // stream's address, and with it the account.
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        if (message->text && std::strstr(message->text, "HTTP error 4"))
            m_refused = true;
        break;
    }
    default:
        break;
    }
}

void VideoEngine::handlePropertyChange(const mpv_event& event)
{
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    const bool present = property->format != MPV_FORMAT_NONE && property->data;
    const auto number = [&] { return present ? *static_cast<double*>(property->data) : 0.0; };
    const auto flag = [&] { return present && *static_cast<int*>(property->data) != 0; };

    switch (event.reply_userdata) {
    case TimePos:
        if (assign(m_position, std::max(0.0, number())))
            emit positionChanged();
        break;
    case Duration:
        if (assign(m_duration, std::max(0.0, number())))
            emit durationChanged();
        break;
    case Pause:
    case IdleActive:
        (event.reply_userdata == Pause ? m_paused : m_idle) = flag();
        if (assign(m_playing, !m_paused && !m_idle))
            emit playingChanged();
        break;
    case EofReached:
        if (assign(m_completed, flag()))
            emit completedChanged();
        break;
    case Volume:
        if (present && assign(m_volume, int(std::lround(number()))))
            emit volumeChanged();
        break;
    case PausedForCache:
        if (assign(m_buffering, flag()))
            emit bufferingChanged();
        break;
    case DroppedByOutput:
    case DroppedByDecoder:
        if (present)
            markFrameLog(event.reply_userdata == DroppedByOutput ? "dropped-by-output"
                                                                 : "dropped-by-decoder",
                         *static_cast<int64_t*>(property->data), m_serial);
        break;
    case TrackList: {
        const QVariantList tracks =
            present ? fromNode(*static_cast<mpv_node*>(property->data)).toList() : QVariantList();
        SplitTracks split = splitTracks(tracks);
        if (m_audioTracks != split.audio || m_subtitleTracks != split.subtitles) {
            m_audioTracks = std::move(split.audio);
            m_subtitleTracks = std::move(split.subtitles);
            emit tracksChanged();
        }
        if (assign(m_currentAudioId, split.currentAudio) |
            assign(m_currentSubtitleId, split.currentSubtitle))
            emit currentTracksChanged();
        break;
    }
    default:
        break;
    }
}

} // namespace velmora
