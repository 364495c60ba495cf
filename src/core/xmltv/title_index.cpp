/*
 * Builds a searchable list of a guide's distinct folded titles and answers word searches from it.
 * The constructor numbers the titles, joins their folded forms into one text and groups the
 * programmes by title number; find() turns a hit's position in that text back into a title number
 * and copies that title's group. Keys and results point into the guide's own rows and channel
 * names, so they hold only while the guide lives.
 */
#include "title_index.h"

#include "core/platform/platform.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace velmora::xmltv {

TitleIndex::TitleIndex(std::shared_ptr<const Guide> guide, Fold fold) : m_guide(std::move(guide))
{
    if (!m_guide)
        return;
    // Each programme's title number, the titles numbered as first met;
    // the same raw title folds the same, so it is folded once.
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    // Runs parallel to `all`: titleOf[i] is the title number of all[i].
    std::vector<std::uint32_t> titleOf;
    std::vector<Programme> all;
    for (const auto& [channel, rows] : *m_guide) {
        for (const Row& row : rows) {
            if (row.title.empty())
                continue;
            const auto [at, added] = numbers.try_emplace(row.title, std::uint32_t(numbers.size()));
            if (added) {
                // The fold has to append: the ends already stored are offsets into this same text.
                fold(m_text, row.title);
                m_text.push_back('\0');
                m_titleEnds.push_back(std::uint32_t(m_text.size() - 1));
            }
            titleOf.push_back(at->second);
            all.push_back({&channel, &row});
        }
    }
    // The programmes grouped by title, each group in the guide's order.
    m_firsts.assign(m_titleEnds.size() + 1, 0);
    // A counting sort. Counts go one place up, so that the running sum gives each group's start:
    // titles 0, 1, 0 count as {0, 2, 1} and sum to {0, 2, 3}.
    for (const std::uint32_t title : titleOf)
        ++m_firsts[title + 1];
    for (size_t t = 1; t < m_firsts.size(); ++t)
        m_firsts[t] += m_firsts[t - 1];
    m_programmes.resize(all.size());
    // A copy to advance as the groups fill, since m_firsts must keep the starts. In the example
    // the three programmes land in places 0, 2 and 1.
    std::vector<std::uint32_t> next(m_firsts.begin(), m_firsts.end() - 1);
    for (size_t i = 0; i < all.size(); ++i)
        m_programmes[next[titleOf[i]]++] = all[i];
}

std::vector<TitleIndex::Programme> TitleIndex::find(const std::vector<std::string>& words) const
{
    std::vector<Programme> found;
    if (words.empty() || m_titleEnds.empty())
        return found;
    // The longest word is looked for through the whole text; the others
    // only within the titles that hold it.
    const auto longest =
        std::max_element(words.begin(), words.end(),
                         [](const auto& a, const auto& b) { return a.size() < b.size(); });
    const std::string& first = *longest;
    // If the longest word is empty, all of them are.
    if (first.empty())
        return found;
    const std::string_view text(m_text);
    size_t at = 0;
    while (at < text.size()) {
        const size_t position = platform::findFrom(text, at, first);
        if (position == std::string_view::npos)
            break;
        // The first end past the hit belongs to the title that holds it. With "news" and "sport"
        // the ends are 4 and 10, so a hit at 5 gives title 1, which begins at 5.
        const size_t title = size_t(
            std::upper_bound(m_titleEnds.begin(), m_titleEnds.end(), std::uint32_t(position)) -
            m_titleEnds.begin());
        if (title >= m_titleEnds.size())
            break;
        const size_t begin = title == 0 ? 0 : m_titleEnds[title - 1] + 1;
        const std::string_view folded = text.substr(begin, m_titleEnds[title] - begin);
        // The longest word is known by its address and not looked for again.
        const bool all = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
            return &word == &first || folded.find(word) != std::string_view::npos;
        });
        if (all)
            found.insert(found.end(), m_programmes.begin() + m_firsts[title],
                         m_programmes.begin() + m_firsts[title + 1]);
        // Leaving the rest of this title out keeps a word that occurs twice in it from adding its
        // programmes twice.
        at = m_titleEnds[title] + 1; // on to the next title
    }
    return found;
}

size_t TitleIndex::bytes() const
{
    // Capacities rather than sizes, as unused room takes memory too.
    return m_text.capacity() + m_titleEnds.capacity() * sizeof(std::uint32_t) +
           m_firsts.capacity() * sizeof(std::uint32_t) +
           m_programmes.capacity() * sizeof(Programme);
}

} // namespace velmora::xmltv
