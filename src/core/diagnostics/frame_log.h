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

// Writes "# NAME TIME VALUE" into the frame log, when one is kept: a moment
// a benchmark waits for (the first guide rows drawn, say), with a figure of
// that moment if it has one. Any thread.
void markFrameLog(const char* name, long long value = 0);
// The same with a number telling apart the sources of one name (the engines
// of a multiview grid each count their own dropped frames).
void markFrameLog(const char* name, long long value, int source);

} // namespace velmora
