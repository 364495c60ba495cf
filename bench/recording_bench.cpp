// What recording a live channel costs, two ways: the product's recorder
// (libavformat copies the stream's packets into a file) and libmpv's own
// stream recording, which only writes what it plays, so it has to decode
// the picture and the sound it records (with no output for either).
//
// Each side records the stand-in's 1280x720, 25 fps channel for the same time
// in a child process of its own; the figure is the CPU time of the child,
// from the kernel's accounting, as a ratio between the two sides of a round.
//
//   recording_bench [--seconds S] [--rounds R]
#include "catalogue.h"
#include "core/recording/stream_recorder.h"
#include "peers_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mpv/client.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace velmora;

int recordWithRemux(int argc, char** argv, const QString& url, const QString& path, int seconds)
{
    QCoreApplication app(argc, argv);
    StreamRecorder recorder(url, path);
    QObject::connect(&recorder, &StreamRecorder::finished, &app, [&] { app.quit(); });
    recorder.start();
    QTimer::singleShot(seconds * 1000, &recorder, &StreamRecorder::stop);
    app.exec();
    return recorder.bytesWritten() > 0 ? 0 : 1;
}

int recordWithMpv(const QString& url, const QString& path, int seconds)
{
    mpv_handle* mpv = mpv_create();
    mpv_set_option_string(mpv, "vo", "null");
    mpv_set_option_string(mpv, "ao", "null");
    mpv_set_option_string(mpv, "hwdec", "no");
    mpv_set_option_string(mpv, "stream-record", path.toUtf8().constData());
    if (mpv_initialize(mpv) < 0)
        return 1;
    const QByteArray address = url.toUtf8();
    const char* command[] = {"loadfile", address.constData(), nullptr};
    mpv_command(mpv, command);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    mpv_terminate_destroy(mpv);
    return QFileInfo(path).size() > 0 ? 0 : 1;
}

struct Side
{
    double cpuSeconds = 0;
    qint64 bytes = 0;
};

// Runs this program again as one side; its CPU time as the kernel counted it.
Side runChild(const char* self, const char* side, const QString& url, const QString& path,
              int seconds)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string urlText = url.toStdString(), pathText = path.toStdString(),
                          secondsText = std::to_string(seconds);
        execl(self, self, "--side", side, urlText.c_str(), pathText.c_str(), secondsText.c_str(),
              nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Side result;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.bytes = QFileInfo(path).size();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "recording_bench: the %s side wrote nothing\n", side);
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--side") == 0) {
        const QString url = QString::fromUtf8(argv[3]), path = QString::fromUtf8(argv[4]);
        const int seconds = std::atoi(argv[5]);
        return std::strcmp(argv[2], "remux") == 0 ? recordWithRemux(argc, argv, url, path, seconds)
                                                  : recordWithMpv(url, path, seconds);
    }
    int seconds = 20;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(5, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }

    QTemporaryDir data;
    peers::PeersOptions options;
    options.dataDir = (QDir::homePath() + "/.cache/velmora-bench-peers").toStdString();
    options.live720p = true;
    peers::PeersServer server(options);
    server.start();
    const QString url = QString::fromStdString(server.baseUrl()) + "/live/demo/demo/" +
                        QString::number(server.catalogue().channels().front().id) + ".ts";

    std::vector<double> ratios, remuxCpu, mpvCpu;
    for (int round = 0; round < rounds; ++round) {
        const QString remuxFile = data.filePath(QString("remux%1.ts").arg(round));
        const QString mpvFile = data.filePath(QString("mpv%1.ts").arg(round));
        // Alternating which goes first: the machine's speed drifts.
        Side remux, mpv;
        if (round % 2 == 0) {
            remux = runChild(argv[0], "remux", url, remuxFile, seconds);
            mpv = runChild(argv[0], "mpv", url, mpvFile, seconds);
        } else {
            mpv = runChild(argv[0], "mpv", url, mpvFile, seconds);
            remux = runChild(argv[0], "remux", url, remuxFile, seconds);
        }
        std::printf("round %d: remux %.2f s CPU, %lld bytes; libmpv %.2f s CPU, %lld bytes\n",
                    round + 1, remux.cpuSeconds, static_cast<long long>(remux.bytes),
                    mpv.cpuSeconds, static_cast<long long>(mpv.bytes));
        remuxCpu.push_back(remux.cpuSeconds);
        mpvCpu.push_back(mpv.cpuSeconds);
        ratios.push_back(mpv.cpuSeconds / std::max(remux.cpuSeconds, 0.001));
    }
    std::printf("recording %d s of a 1280x720 25 fps channel, median of %d rounds:\n", seconds,
                rounds);
    std::printf("  CPU: remux %.2f s, libmpv stream-record %.2f s; libmpv / remux = %.1f\n",
                median(remuxCpu), median(mpvCpu), median(ratios));
    server.stop();
    return 0;
}
