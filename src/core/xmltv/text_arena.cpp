#include "text_arena.h"

#include "core/platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace velmora::xmltv {

namespace {
// One huge page: page faults are the main cost of filling fresh memory on
// the machines we measured, and a huge page takes one instead of 512.
constexpr size_t kBlock = 2u << 20;
} // namespace

void TextArena::Free::operator()(char* block) const
{
    platform::alignedFree(block);
}

std::string_view TextArena::keep(std::string_view text)
{
    if (text.empty())
        return {};
    if (size_t(m_end - m_next) < text.size())
        startBlock(text.size());
    char* kept = m_next;
    std::memcpy(kept, text.data(), text.size());
    m_next += text.size();
    return {kept, text.size()};
}

void TextArena::startBlock(size_t atLeast)
{
    const size_t size = (atLeast + kBlock - 1) / kBlock * kBlock;
    char* block = static_cast<char*>(platform::alignedAlloc(kBlock, size));
    if (!block)
        throw std::bad_alloc();
    platform::adviseLargePages(block, size); // a hint: without it the blocks still work
    m_blocks.emplace_back(block);
    m_next = block;
    m_end = block + size;
    m_reserved += size;
}

void TextArena::absorb(TextArena&& other)
{
    for (auto& block : other.m_blocks)
        m_blocks.push_back(std::move(block));
    m_reserved += other.m_reserved;
    other.m_blocks.clear();
    other.m_next = other.m_end = nullptr;
    other.m_reserved = 0;
}

} // namespace velmora::xmltv
