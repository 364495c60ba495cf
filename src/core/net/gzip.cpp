#include "gzip.h"

#include <algorithm>
#include <memory>
#include <zlib.h>

namespace velmora {

std::optional<QByteArray> inflated(const QByteArray& compressed, qsizetype maxBytes,
                                   bool* overLimit)
{
    if (overLimit)
        *overLimit = false;
    z_stream stream{};
    // 15 window bits + 32: a gzip or zlib header, detected.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return std::nullopt;
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    char buffer[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        result = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof(buffer) - stream.avail_out);
        // Checked before the bytes are kept, so that the buffer never grows
        // past the bound (it doubles as it grows).
        if (maxBytes >= 0 && out.size() + produced > maxBytes) {
            if (overLimit)
                *overLimit = true;
            return std::nullopt;
        }
        if (out.size() + produced > out.capacity()) {
            // Grown by doubling, as the array would, but never past the bound:
            // its own growth would take twice the bound for a bomb.
            qsizetype room = std::max<qsizetype>(out.capacity() * 2, qsizetype(1) << 20);
            if (maxBytes >= 0)
                room = std::min(room, maxBytes);
            out.reserve(std::max(room, out.size() + produced));
        }
        out.append(buffer, produced);
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            return std::nullopt; // the stream stops before its end
    }
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace velmora
