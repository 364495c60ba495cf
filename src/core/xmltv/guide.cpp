/*
 * Collects programme rows per channel, one at a time or as whole runs, then puts them in order and
 * settles their stops. Sorting must come before the open rows are ended, because that step reads
 * each stop from the neighbouring group's start.
 */
#include "xmltv_parse.h"

#include <algorithm>

namespace velmora::xmltv {

void Guide::add(const std::string& channel, std::int64_t startMs, std::int64_t stopMs,
                std::string_view title, std::string_view description)
{
    m_channels[channel].push_back(
        Row{startMs, stopMs, m_text.keep(title), m_text.keep(description)});
}

void Guide::append(std::vector<ChannelRun> runs)
{
    // Only rows move here; m_text is untouched, so their text stays in whichever arena holds it.
    for (ChannelRun& run : runs) {
        std::vector<Row>& rows = m_channels[run.channel];
        if (rows.empty())
            rows.swap(run.rows);
        else
            rows.insert(rows.end(), run.rows.begin(), run.rows.end());
    }
}

void Guide::sortByStart()
{
    const auto earlier = [](const Row& a, const Row& b) { return a.startMs < b.startMs; };
    for (auto& [channel, rows] : m_channels)
        if (!std::is_sorted(rows.begin(), rows.end(), earlier)) // guides are, mostly
            std::stable_sort(rows.begin(), rows.end(), earlier);
}

void Guide::endOpenProgrammes(std::int64_t cutoffMs)
{
    for (auto& [channel, rows] : m_channels) {
        const bool incomplete = std::any_of(rows.begin(), rows.end(), [](const Row& row) {
            return row.stopMs == Row::kOpenStop || row.stopMs == Row::kStartOnly;
        });
        if (!incomplete) // guides mostly give every stop and lie in the window
            continue;
        // From the end back, by groups of rows that start together: an open
        // row ends where the group after its own starts.
        std::int64_t following = Row::kOpenStop;
        // With starts 10, 10, 20, all open, both rows at 10 stop at 20, while the one at 20 has no
        // successor and stays open.
        for (size_t end = rows.size(); end > 0;) {
            size_t first = end - 1;
            while (first > 0 && rows[first - 1].startMs == rows[end - 1].startMs)
                --first;
            for (size_t i = first; i < end; ++i)
                if (rows[i].stopMs == Row::kOpenStop)
                    rows[i].stopMs = following;
            following = rows[first].startMs;
            end = first;
        }
        // Erasing waits until now because start-only rows had to lend their starts to the open
        // rows before them.
        std::erase_if(rows, [&](const Row& row) { return row.stopMs < cutoffMs; });
    }
}

size_t Guide::bytes() const
{
    size_t total = m_text.bytes();
    for (const auto& [channel, rows] : m_channels)
        total += sizeof(channel) + channel.capacity() + rows.capacity() * sizeof(Row);
    return total;
}

} // namespace velmora::xmltv
