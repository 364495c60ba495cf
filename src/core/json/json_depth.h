#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace velmora {

// Real answers nest a handful of levels. A value nested thousands deep is
// made to overflow the stack of whatever copies, prints or frees it
// recursively, so it is refused before any value is built.
inline constexpr int kMaxJsonDepth = 64;

// Whether no list or object in `text` lies deeper than `limit` levels.
// Brackets inside strings do not count; whether the text is well-formed is
// not judged here. One pass, no allocation: plain C++ for every reader.
inline bool jsonNestingWithin(std::string_view text, int limit = kMaxJsonDepth)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    int depth = 0;
    while (at < end) {
        const char c = *at++;
        switch (c) {
        case '[':
        case '{':
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        case '"':
            // To the closing quote, stepping over escaped characters.
            for (;;) {
                const void* quote = std::memchr(at, '"', size_t(end - at));
                if (!quote)
                    return true;
                const char* q = static_cast<const char*>(quote);
                const char* backslash = q;
                while (backslash > at && backslash[-1] == '\\')
                    --backslash;
                at = q + 1;
                if ((q - backslash) % 2 == 0)
                    break; // an even run of backslashes: the quote closes
            }
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace velmora
