#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace velmora::xmltv {

// Keeps many short texts (a guide's titles and descriptions) in a few large
// blocks: no allocation of their own, one free for all of them, and pages
// that the kernel can back with huge pages. What `keep` returns stays valid
// as long as the arena, or the arena that absorbed it, lives.
class TextArena
{
public:
    std::string_view keep(std::string_view text);
    // Takes over `other`'s blocks; the texts it kept stay where they are.
    void absorb(TextArena&& other);
    // The bytes the blocks hold.
    size_t bytes() const { return m_reserved; }

private:
    void startBlock(size_t atLeast);

    struct Free
    {
        void operator()(char* block) const;
    };
    std::vector<std::unique_ptr<char, Free>> m_blocks;
    char* m_next = nullptr;
    char* m_end = nullptr;
    size_t m_reserved = 0;
};

} // namespace velmora::xmltv
