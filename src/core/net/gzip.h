#pragma once

#include <QByteArray>
#include <optional>

namespace velmora {

// Inflates gzip or zlib data (the header is detected); none when the data is
// broken, ends early, or would inflate to more than `maxBytes` (a file made
// to fill memory: inflating stops there, and `overLimit` is set when given).
// A negative `maxBytes` sets no bound.
std::optional<QByteArray> inflated(const QByteArray& compressed, qsizetype maxBytes = -1,
                                   bool* overLimit = nullptr);

// Whether the bytes begin with gzip's signature.
inline bool looksGzipped(const QByteArray& bytes)
{
    return bytes.size() > 2 && quint8(bytes[0]) == 0x1f && quint8(bytes[1]) == 0x8b;
}

} // namespace velmora
