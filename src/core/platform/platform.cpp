/*
 * Chooses at compile time between a system's own call and a fallback. The functions share no
 * state, but a block from alignedAlloc must go back through alignedFree, as Windows frees aligned
 * blocks by its own call.
 */
#include "platform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <malloc.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace velmora::platform {

void adviseLargePages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kLarge = 2u << 20;
    // The start rounds up and the end down to 2 MB, so only whole large pages inside the buffer
    // are advised: addresses 3 MB to 9 MB give 4 MB to 8 MB.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kLarge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void lowerThreadPriority(int niceness)
{
#if defined(_WIN32)
    (void)niceness;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    // On Linux a thread's nice value is its own (the id is the thread's).
    setpriority(PRIO_PROCESS, id_t(gettid()), niceness);
#else
    (void)niceness;
#endif
}

const char* findLast(const char* data, size_t size, char c)
{
#if defined(__GLIBC__)
    return static_cast<const char*>(memrchr(data, c, size));
#else
    // i stays one past the byte read, so the unsigned count can end at 0.
    for (size_t i = size; i > 0; --i)
        if (data[i - 1] == c)
            return data + i - 1;
    return nullptr;
#endif
}

size_t findFrom(std::string_view text, size_t from, std::string_view needle)
{
#if defined(__GLIBC__)
    const void* found =
        memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    // The offset counts from the start of text, not from `from`.
    return found ? size_t(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
#else
    return text.find(needle, from);
#endif
}

void* alignedAlloc(size_t alignment, size_t size)
{
#if defined(_WIN32)
    return _aligned_malloc(size, alignment);
#else
    // aligned_alloc takes a multiple of the alignment: 100 bytes at 64 become 128.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
}

void alignedFree(void* block)
{
#if defined(_WIN32)
    _aligned_free(block);
#else
    std::free(block);
#endif
}

} // namespace velmora::platform
