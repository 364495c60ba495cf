#include "guide_builder.h"

namespace velmora::xmltv {

void GuideBuilder::startElement(std::string_view name, const xml::Attributes& attributes)
{
    if (name == "programme") {
        m_inProgramme = true;
        readProgrammeAttributes(attributes);
        m_title.clear();
        m_description.clear();
        m_target = nullptr;
    } else if (name == "title") {
        m_target = &m_title;
    } else if (name == "desc") {
        m_target = &m_description;
    }
}

// One pass over the tag; the first of an attribute given twice counts.
void GuideBuilder::readProgrammeAttributes(const xml::Attributes& attributes)
{
    m_hasChannel = false;
    m_start.reset();
    m_stop.reset();
    bool hasStart = false, hasStop = false;
    size_t at = 0;
    std::string_view name, raw;
    while (attributes.next(at, name, raw)) {
        if (name == "channel" && !m_hasChannel) {
            m_hasChannel = true;
            m_channel.clear();
            xml::decodeText(raw, m_channel);
        } else if (name == "start" && !hasStart) {
            hasStart = true;
            m_start = time(raw);
        } else if (name == "stop" && !hasStop) {
            hasStop = true;
            m_stop = time(raw);
        }
    }
}

// A programme mostly starts when the one before it stops: the last stamp
// read is kept with its value.
std::optional<std::int64_t> GuideBuilder::time(std::string_view raw)
{
    m_value.clear();
    xml::decodeText(raw, m_value);
    if (m_value != m_lastStamp) {
        m_lastStamp = m_value;
        m_lastTime = xmltvTime(m_value);
    }
    return m_lastTime;
}

void GuideBuilder::endElement(std::string_view name)
{
    if (name == "title" || name == "desc") {
        m_target = nullptr;
    } else if (name == "programme" && m_inProgramme) {
        if (m_hasChannel && !m_channel.empty() && m_start && m_stop && *m_stop >= m_cutoff)
            keepProgramme();
        m_inProgramme = false;
        m_hasChannel = false;
        m_start.reset();
        m_stop.reset();
    }
}

void GuideBuilder::keepProgramme()
{
    if (m_runs.empty() || m_runs.back().channel != m_channel)
        m_runs.push_back({m_channel, {}});
    m_runs.back().rows.push_back(Row{*m_start, *m_stop, m_text->keep(xml::trimmed(m_title)),
                                     m_text->keep(xml::trimmed(m_description))});
}

} // namespace velmora::xmltv
