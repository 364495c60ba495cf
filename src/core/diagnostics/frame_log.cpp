/*
 * Keeps a text file in which shown frames and named marks are timed by the same clock, so their
 * lines can be compared. logFramesOf() opens the file, stores it for the marks and connects the
 * window's frame signal to a writer. Until that has succeeded once, markFrameLog() writes nothing.
 */
#include "frame_log.h"

#include <QFile>
#include <QQuickWindow>
#include <chrono>
#include <cstdio>
#include <memory>

namespace velmora {

namespace {
// The open log, kept for the marks; stdio locks each write.
std::shared_ptr<std::FILE>& openLog()
{
    static std::shared_ptr<std::FILE> log;
    return log;
}

long long nanosecondsNow()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}
} // namespace

void markFrameLog(const char* name, long long value)
{
    if (const std::shared_ptr<std::FILE>& log = openLog())
        std::fprintf(log.get(), "# %s %lld %lld\n", name, nanosecondsNow(), value);
}

void markFrameLog(const char* name, long long value, int source)
{
    if (const std::shared_ptr<std::FILE>& log = openLog())
        std::fprintf(log.get(), "# %s %lld %lld %d\n", name, nanosecondsNow(), value, source);
}

bool logFramesOf(QQuickWindow* window, const QString& path)
{
    std::shared_ptr<std::FILE> file(std::fopen(QFile::encodeName(path).constData(), "w"),
                                    [](std::FILE* f) {
                                        // shared_ptr runs its deleter for a null pointer too, and
                                        // fclose() must not be given one.
                                        if (f)
                                            std::fclose(f);
                                    });
    if (!file) {
        std::fprintf(stderr, "velmora-tv: the frame log %s cannot be written\n", qPrintable(path));
        return false;
    }
    // Line buffering passes each line on at its newline instead of holding it until the file
    // closes.
    std::setvbuf(file.get(), nullptr, _IOLBF, 256);
    // The frame writer holds its own reference, so a second call moves the marks to the new file
    // while the first window's frames go on to the old one.
    openLog() = file;
    // frameSwapped comes from the render thread when there is one.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [file] { std::fprintf(file.get(), "%lld\n", nanosecondsNow()); }, Qt::DirectConnection);
    return true;
}

} // namespace velmora
