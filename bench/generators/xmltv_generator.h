#pragma once

#include <cstdint>
#include <string>

namespace velmora::bench {

struct GuideShape
{
    int channels = 100;
    int days = 2;
    std::int64_t startSeconds = 1'700'000'000; // first programme, UTC
    std::uint64_t seed = 1;
};

// A well-formed XMLTV guide with what real guides carry: entities, numeric
// character references, CDATA, several titles, comments, a doctype, long
// descriptions and channels with icons. Each call appends to `out`.
void generateGuide(const GuideShape& shape, std::string& out);

} // namespace velmora::bench
