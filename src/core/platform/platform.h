#pragma once

#include <cstddef>
#include <string_view>

// The few calls the parsers need that differ between systems. Each has a
// portable fallback, so the plain C++ parts build for Windows as well.
namespace velmora::platform {

// Asks the system to back [data, data + bytes) with large pages, where it
// can: a hint that saves page faults on buffers of tens of MB.
void adviseLargePages(void* data, size_t bytes);

// Lowers the calling thread's scheduling priority: background parsing then
// yields to the interface and to playback. `niceness` is Unix's scale (1–19).
void lowerThreadPriority(int niceness);

// The last `c` in [data, data + size), or nullptr.
const char* findLast(const char* data, size_t size, char c);

// Where `needle` next occurs in `text` from `from`, or npos: glibc's memmem
// scans a buffer of tens of MB several times faster than a find() does.
size_t findFrom(std::string_view text, size_t from, std::string_view needle);

// Memory aligned to `alignment` (a power of two); freed with alignedFree.
void* alignedAlloc(size_t alignment, size_t size);
void alignedFree(void* block);

} // namespace velmora::platform
