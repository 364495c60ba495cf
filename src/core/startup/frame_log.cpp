/*
 * Opens a log file and adds a timestamp to it from the window's own swap signal, for as long as
 * that connection lives.
 */
#include "frame_log.h"

#include <QFile>
#include <QQuickWindow>
#include <chrono>
#include <cstdio>
#include <memory>

namespace velmora {

bool logFramesOf(QQuickWindow* window, const QString& path)
{
    // A shared_ptr runs its custom deleter even on a null pointer, and fclose must not get one,
    // hence the test inside. The lambda's copy then keeps the file open after this function
    // returns.
    std::shared_ptr<std::FILE> file(std::fopen(QFile::encodeName(path).constData(), "w"),
                                    [](std::FILE* f) {
                                        if (f)
                                            std::fclose(f);
                                    });
    if (!file) {
        std::fprintf(stderr, "velmora-tv: the frame log %s cannot be written\n", qPrintable(path));
        return false;
    }
    // Must come before the first write to the stream.
    std::setvbuf(file.get(), nullptr, _IOLBF, 256);
    // frameSwapped comes from the render thread when there is one.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [file] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::fprintf(file.get(), "%lld\n",
                         static_cast<long long>(
                             std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        },
        Qt::DirectConnection);
    return true;
}

} // namespace velmora
