#pragma once

#include "xmltv_parse.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::xmltv {

// The guide's programmes by title, for finding what is on. A guide repeats
// its titles (the news every hour, a series' episodes all week): each title
// is folded and kept once, in one NUL-separated text searched by one pass,
// with the programmes that carry it beside it. Holds the guide it was built
// from.
class TitleIndex
{
public:
    struct Programme
    {
        const std::string* channel; // the guide's channel id
        const Row* row;
    };

    // Folds titles the way searching compares them (case and accents set
    // aside); given so that this stays free of the catalogue's text rules.
    using Fold = void (*)(std::string& out, std::string_view text);

    TitleIndex() = default;
    TitleIndex(std::shared_ptr<const Guide> guide, Fold fold);

    // The programmes whose title holds every one of `words` (folded by the
    // caller, none empty), in the guide's order of channels and starts.
    std::vector<Programme> find(const std::vector<std::string>& words) const;

    size_t titles() const { return m_titleEnds.size(); }
    size_t programmes() const { return m_programmes.size(); }
    // The memory the index takes beside its guide.
    size_t bytes() const;
    const std::shared_ptr<const Guide>& guide() const { return m_guide; }

private:
    std::shared_ptr<const Guide> m_guide;
    std::string m_text;                     // folded titles, each ended by a NUL
    std::vector<std::uint32_t> m_titleEnds; // where each title's NUL is
    // The programmes of title t are m_programmes[m_firsts[t] .. m_firsts[t + 1]).
    std::vector<std::uint32_t> m_firsts;
    std::vector<Programme> m_programmes;
};

} // namespace velmora::xmltv
