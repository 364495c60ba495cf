#pragma once

#include <cstdint>
#include <string>

namespace velmora::bench {

// An m3u_plus playlist as panels serve it: a header with the guide's
// address, then live channels (about 60 %) with guide ids, names, logos,
// groups and catch-up, movies (30 %) and series episodes ("Show S01 E02")
// under Xtream-style addresses, in groups of a few hundred. About 300 bytes
// an entry. Appends to `out`.
void generatePlaylist(int entries, std::uint64_t seed, std::string& out);

} // namespace velmora::bench
