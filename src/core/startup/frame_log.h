#pragma once

#include <QString>

class QQuickWindow;

namespace velmora {

// Writes the wall-clock time of every frame the window shows, one line each
// in nanoseconds, so that a benchmark driving the window from outside can find
// the stalls in the spans it measured. Each line is written as it happens: the
// benchmark may end the program by a signal.
// Returns false, having said why, when the file cannot be opened.
bool logFramesOf(QQuickWindow* window, const QString& path);

} // namespace velmora
