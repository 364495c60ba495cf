#pragma once

#include <QDateTime>
#include <QString>

namespace velmora::recording {

// "<Channel> – <Title> – <YYYY-MM-DD HH.MM>.ts", each part made safe for any
// file system a recordings folder may be on (a USB stick, a network share):
// no separators or characters Windows refuses, no control characters, no
// leading dot or trailing dot and space, and short enough for every limit.
QString fileName(const QString& channel, const QString& title, const QDateTime& start);

// `name` in `folder`, or with " (2)", " (3)"… before its extension when a
// file of that name is there: a recording never replaces another file.
QString freePath(const QString& folder, const QString& name);

// The user's Videos folder, and "Velmora TV" in it.
QString defaultFolder();

} // namespace velmora::recording
