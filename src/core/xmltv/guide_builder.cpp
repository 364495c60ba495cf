#include "guide_builder.h"

namespace velmora::xmltv {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

void GuideBuilder::startElement(std::string_view name, const xml::Attributes& attributes)
{
    if (name == "programme") {
        m_inProgramme = true;
        m_hasChannel = attributes.get("channel", m_channel);
        m_start.reset();
        m_stop.reset();
        if (attributes.get("start", m_value))
            m_start = xmltvTime(m_value);
        if (attributes.get("stop", m_value))
            m_stop = xmltvTime(m_value);
        m_title.clear();
        m_description.clear();
        m_target = nullptr;
    } else if (name == "title") {
        m_target = &m_title;
    } else if (name == "desc") {
        m_target = &m_description;
    }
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
    m_runs.back().rows.push_back(Row{*m_start, *m_stop, m_text->keep(trimmed(m_title)),
                                     m_text->keep(trimmed(m_description))});
}

} // namespace velmora::xmltv
