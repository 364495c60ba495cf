#include "stream_recorder.h"

#include "core/playback/stream_address.h"

#include <QFile>
#include <QMetaObject>
#include <cerrno>
#include <functional>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace velmora {

namespace {

constexpr int kTimeBase = 90000;                 // MPEG-TS ticks a second
constexpr int64_t kFrameGap = kTimeBase / 25;    // the pause put where the times jump
constexpr int64_t kJumpAhead = 10LL * kTimeBase; // a jump forward this long is a break
constexpr int64_t kFirstTime = kTimeBase;        // the file's times start at 1 s

bool refusedError(int error)
{
    return error == AVERROR_HTTP_BAD_REQUEST || error == AVERROR_HTTP_UNAUTHORIZED ||
           error == AVERROR_HTTP_FORBIDDEN || error == AVERROR_HTTP_NOT_FOUND ||
           error == AVERROR_HTTP_OTHER_4XX;
}

} // namespace

// What the thread owns: the file, the muxer that writes it (kept from one
// connection to the next) and how the times of the stream are joined.
struct StreamRecorder::Worker
{
    StreamRecorder& owner;
    QFile file;
    AVFormatContext* out = nullptr;
    AVIOContext* io = nullptr;
    bool headerWritten = false;
    int writeErrno = 0;

    struct Output
    {
        AVMediaType type;
        AVCodecID codec;
        int64_t lastDts = AV_NOPTS_VALUE;
    };
    std::vector<Output> outputs;
    int64_t offset = 0;
    bool rebase = true; // the next packet starts a new stretch of times
    int64_t firstDts = AV_NOPTS_VALUE;
    int64_t maxDts = AV_NOPTS_VALUE;

    explicit Worker(StreamRecorder& recorder) : owner(recorder), file(recorder.m_path) {}
    ~Worker() { closeOutput(); }

    // The muxer's writes, counted, with the reason of a failure kept: a full
    // disk ends the recording differently from any other error.
    static int writeBytes(void* opaque, const uint8_t* data, int size)
    {
        auto* self = static_cast<Worker*>(opaque);
        int done = 0;
        while (done < size) {
            const ssize_t wrote = ::write(self->file.handle(), data + done, size_t(size - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                self->writeErrno = wrote < 0 ? errno : ENOSPC;
                return AVERROR(self->writeErrno);
            }
            done += int(wrote);
            self->owner.m_bytes += wrote;
        }
        return size;
    }
#if LIBAVFORMAT_VERSION_MAJOR < 61
    static int writeCallback(void* opaque, uint8_t* data, int size)
    {
        return writeBytes(opaque, data, size);
    }
#else
    static int writeCallback(void* opaque, const uint8_t* data, int size)
    {
        return writeBytes(opaque, data, size);
    }
#endif

    End writeFailure() const
    {
        if (writeErrno == ENOSPC || writeErrno == EFBIG || writeErrno == EDQUOT)
            return End::DiskFull;
        return End::CannotWrite;
    }

    bool openFile()
    {
        // NewOnly: a file of that name that appeared meanwhile is never replaced.
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }

    bool openOutput(AVFormatContext* in)
    {
        if (avformat_alloc_output_context2(&out, nullptr, "mpegts", nullptr) < 0)
            return false;
        constexpr int kBufferSize = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        io = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &writeCallback, nullptr);
        if (!io)
            return false;
        out->pb = io;
        out->flags |= AVFMT_FLAG_CUSTOM_IO;
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            const AVCodecParameters* source = in->streams[i]->codecpar;
            const bool wanted = source->codec_type == AVMEDIA_TYPE_VIDEO ||
                                source->codec_type == AVMEDIA_TYPE_AUDIO ||
                                source->codec_type == AVMEDIA_TYPE_SUBTITLE;
            if (!wanted || source->codec_id == AV_CODEC_ID_NONE)
                continue;
            AVStream* stream = avformat_new_stream(out, nullptr);
            if (!stream || avcodec_parameters_copy(stream->codecpar, source) < 0)
                return false;
            stream->codecpar->codec_tag = 0;
            stream->time_base = AVRational{1, kTimeBase};
            av_dict_copy(&stream->metadata, in->streams[i]->metadata, 0);
            outputs.push_back({source->codec_type, source->codec_id});
        }
        if (outputs.empty())
            return false;
        if (avformat_write_header(out, nullptr) < 0)
            return false;
        headerWritten = true;
        return true;
    }

    void closeOutput()
    {
        if (out && headerWritten && writeErrno == 0)
            av_write_trailer(out);
        if (io) {
            if (writeErrno == 0)
                avio_flush(io);
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (out) {
            avformat_free_context(out);
            out = nullptr;
        }
        headerWritten = false;
        file.close();
    }

    // Which output stream takes the input's stream `index`: the same kind of
    // stream at the same place among its kind, with the same codec. Another
    // connection may list its streams differently; what matches nothing is
    // left out.
    std::vector<int> mapStreams(AVFormatContext* in) const
    {
        std::vector<int> map(in->nb_streams, -1);
        std::vector<bool> taken(outputs.size(), false);
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            const AVCodecParameters* source = in->streams[i]->codecpar;
            for (size_t o = 0; o < outputs.size(); ++o) {
                if (!taken[o] && outputs[o].type == source->codec_type &&
                    outputs[o].codec == source->codec_id) {
                    taken[o] = true;
                    map[i] = int(o);
                    break;
                }
            }
        }
        return map;
    }

    // Live streams restart their clocks (a provider's loop, an encoder
    // restart, a new connection): the times are moved so the file runs on
    // from where it was, and each stream's times only ever grow.
    void retime(AVPacket* packet, int output)
    {
        const int64_t raw = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        Output& stream = outputs[size_t(output)];
        int64_t dts = raw + offset;
        const bool jumped = stream.lastDts != AV_NOPTS_VALUE &&
                            (dts < stream.lastDts - kFrameGap || dts > stream.lastDts + kJumpAhead);
        if (rebase || jumped) {
            const int64_t from = maxDts == AV_NOPTS_VALUE ? kFirstTime : maxDts + kFrameGap;
            offset = from - raw;
            dts = from;
            rebase = false;
        }
        if (stream.lastDts != AV_NOPTS_VALUE && dts <= stream.lastDts)
            dts = stream.lastDts + 1;
        int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts + offset : dts;
        if (pts < dts)
            pts = dts;
        packet->dts = dts;
        packet->pts = pts;
        stream.lastDts = dts;
        if (firstDts == AV_NOPTS_VALUE)
            firstDts = dts;
        maxDts = maxDts == AV_NOPTS_VALUE ? dts : std::max(maxDts, dts);
        owner.m_mediaMs = (maxDts - firstDts) * 1000 / kTimeBase;
    }
};

StreamRecorder::StreamRecorder(QString address, QString path, const Options& options,
                               QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_path(std::move(path)), m_options(options)
{
    m_reconnect.setSchedule(options.reconnect);
    connect(&m_reconnect, &StreamReconnect::reopen, this, [this] {
        {
            std::lock_guard lock(m_mutex);
            m_reopen = true;
        }
        m_wake.notify_all();
    });
    connect(&m_reconnect, &StreamReconnect::gaveUp, this, [this] { fail(End::Lost); });
}

StreamRecorder::~StreamRecorder()
{
    m_stop = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void StreamRecorder::start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] { run(); });
}

void StreamRecorder::stop()
{
    m_stop = true;
    m_wake.notify_all();
}

double StreamRecorder::fileSeconds(const QString& path)
{
    AVFormatContext* in = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray local = QFile::encodeName(path);
    double seconds = 0;
    if (avformat_open_input(&in, local.constData(), nullptr, &options) >= 0) {
        if (avformat_find_stream_info(in, nullptr) >= 0 && in->duration != AV_NOPTS_VALUE)
            seconds = std::max(0.0, double(in->duration) / AV_TIME_BASE);
        avformat_close_input(&in);
    }
    av_dict_free(&options);
    return seconds;
}

QString StreamRecorder::reasonText(End end)
{
    switch (end) {
    case End::Stopped:
        return {};
    case End::DiskFull:
        return QStringLiteral(
            "The disk is full. The recording stopped; what was recorded is kept.");
    case End::CannotWrite:
        return QStringLiteral("The recording could not be written to the Videos folder.");
    case End::Refused:
        return QStringLiteral("The provider refused the channel's stream.");
    case End::Unreachable:
        return QStringLiteral("The channel's stream could not be reached.");
    case End::Lost:
        return QStringLiteral("The channel's stream stopped and did not come back.");
    }
    return {};
}

namespace {

// Runs `call` on the recorder's own thread; a call still on its way when the
// recorder is gone is dropped with it.
void tell(StreamRecorder* recorder, std::function<void()> call)
{
    QMetaObject::invokeMethod(recorder, std::move(call), Qt::QueuedConnection);
}

} // namespace

void StreamRecorder::run()
{
    Worker worker(*this);
    if (!worker.openFile()) {
        tell(this, [this] { finish(End::CannotWrite); });
        return;
    }
    const StreamAddress address = StreamAddress::split(m_address);
    const QByteArray url = address.url.toUtf8();
    std::optional<End> failure;

    while (!m_stop && !failure) {
        AVFormatContext* in = avformat_alloc_context();
        in->interrupt_callback.callback = [](void* self) {
            return int(static_cast<StreamRecorder*>(self)->m_stop.load());
        };
        in->interrupt_callback.opaque = this;
        AVDictionary* options = nullptr;
        // Only network addresses: a provider's answer must not make this
        // read a local file or run a program.
        av_dict_set(&options, "protocol_whitelist", "http,https,tls,tcp,crypto", 0);
        const QByteArray timeout = QByteArray::number(qint64(m_options.readTimeout.count()) * 1000);
        av_dict_set(&options, "rw_timeout", timeout.constData(), 0);
        av_dict_set(&options, "timeout", timeout.constData(), 0);
        if (!address.userAgent.isEmpty())
            av_dict_set(&options, "user_agent", address.userAgent.toUtf8().constData(), 0);
        if (!address.referrer.isEmpty())
            av_dict_set(&options, "referer", address.referrer.toUtf8().constData(), 0);

        bool received = false;
        bool refused = false;
        int error = avformat_open_input(&in, url.constData(), nullptr, &options);
        av_dict_free(&options);
        if (error >= 0)
            error = avformat_find_stream_info(in, nullptr);
        if (error < 0) {
            refused = refusedError(error);
        } else if (!worker.out && !worker.openOutput(in)) {
            failure = worker.writeErrno ? worker.writeFailure() : End::CannotWrite;
        } else {
            const std::vector<int> map = worker.mapStreams(in);
            worker.rebase = true;
            AVPacket* packet = av_packet_alloc();
            while (!m_stop && av_read_frame(in, packet) >= 0) {
                const int output =
                    packet->stream_index < int(map.size()) ? map[size_t(packet->stream_index)] : -1;
                const bool timed = packet->dts != AV_NOPTS_VALUE || packet->pts != AV_NOPTS_VALUE;
                if (output >= 0 && timed) {
                    av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                                         AVRational{1, kTimeBase});
                    worker.retime(packet, output);
                    packet->stream_index = output;
                    packet->pos = -1;
                    // A packet the muxer refuses (its times) is left out. Each
                    // one reaches the file at once: a crash loses nothing written.
                    av_write_frame(worker.out, packet);
                    avio_flush(worker.io);
                    if (worker.writeErrno) {
                        failure = worker.writeFailure();
                        av_packet_unref(packet);
                        break;
                    }
                    if (!received) {
                        received = true;
                        tell(this, [this] { receiving(); });
                    }
                }
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
        avformat_close_input(&in);
        if (m_stop || failure)
            break;

        // The stream ended or failed: the owner decides, with the back-off,
        // whether and when to open it again.
        {
            std::unique_lock lock(m_mutex);
            m_reopen = false;
        }
        tell(this, [this, refused, received] { segmentEnded(refused, received); });
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_reopen || m_stop; });
    }
    worker.closeOutput();
    const End end = failure.value_or(End::Stopped);
    tell(this, [this, end] { finish(end); });
}

void StreamRecorder::receiving()
{
    m_reconnect.playing();
    if (!std::exchange(m_started, true))
        emit started();
}

void StreamRecorder::segmentEnded(bool refused, bool everReceived)
{
    if (m_finished || m_stop)
        return;
    if (everReceived || m_started)
        ++m_drops;
    if (m_reconnect.dropped(refused))
        return;
    if (refused)
        fail(End::Refused);
    else
        fail(m_started ? End::Lost : End::Unreachable);
}

// Decided here (refused, gone for good): the thread closes the file and
// then reports; the reason decided here is the one told.
void StreamRecorder::fail(End end)
{
    if (m_finished || m_pendingEnd)
        return;
    m_pendingEnd = end;
    m_reconnect.stop();
    m_stop = true;
    m_wake.notify_all();
}

// The thread's last report: the file is closed.
void StreamRecorder::finish(End end)
{
    if (m_finished)
        return;
    m_finished = true;
    m_reconnect.stop();
    if (m_thread.joinable())
        m_thread.join();
    emit finished(end == End::Stopped ? m_pendingEnd.value_or(end) : end);
}

} // namespace velmora
