/*
 * Collects programme rows by channel, either one at a time or as whole runs, then puts each
 * channel's rows in order of start time and reports the memory held.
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
    for (ChannelRun& run : runs) {
        std::vector<Row>& rows = m_channels[run.channel];
        // The first run of a channel hands over its vector without copying; later ones are copied
        // behind it, so runs must arrive in file order.
        if (rows.empty())
            rows.swap(run.rows);
        else
            rows.insert(rows.end(), run.rows.begin(), run.rows.end());
    }
}

void Guide::sortByStart()
{
    const auto earlier = [](const Row& a, const Row& b) { return a.startMs < b.startMs; };
    // A stable sort leaves rows with equal starts in the order they were added.
    for (auto& [channel, rows] : m_channels)
        if (!std::is_sorted(rows.begin(), rows.end(), earlier)) // guides are, mostly
            std::stable_sort(rows.begin(), rows.end(), earlier);
}

size_t Guide::bytes() const
{
    size_t total = m_text.bytes();
    // Capacity, not size, so room reserved but unused counts too.
    for (const auto& [channel, rows] : m_channels)
        total += sizeof(channel) + channel.capacity() + rows.capacity() * sizeof(Row);
    return total;
}

} // namespace velmora::xmltv
