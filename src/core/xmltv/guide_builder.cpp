#include "guide_builder.h"

#include <algorithm>

namespace velmora::xmltv {

namespace {
// "en", "EN", "en-GB": an English text.
bool isEnglish(std::string_view lang)
{
    const auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    if (lang.size() < 2 || lower(lang[0]) != 'e' || lower(lang[1]) != 'n')
        return false;
    // "en" and "en-GB" pass, while a longer code such as "eng" does not.
    return lang.size() == 2 || lang[2] == '-';
}

// Drops the bytes of a character that `text` ends before its end.
void dropCutCharacter(std::string& text)
{
    // Steps back over at most three continuation bytes to the lead byte, whose value gives the
    // full length. E2 82 at the end has a lead byte asking for 3 bytes with 2 there, so both go;
    // C3 A9 is complete and stays.
    size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 3 &&
           (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return;
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (text.size() - (lead - 1) < length)
        text.resize(lead - 1);
}

} // namespace

// A programme may give its title and description in several languages; they
// are never joined. The first English one is kept, else the first one.
std::string* GuideBuilder::choose(Choice& choice, const xml::Attributes& attributes)
{
    if (choice.rank == Choice::English)
        return nullptr;
    size_t at = 0;
    std::string_view name, raw;
    bool english = false;
    while (attributes.next(at, name, raw)) {
        if (name == "lang") {
            m_value.clear();
            xml::decodeText(raw, m_value);
            english = isEnglish(xml::trimmed(m_value));
            break;
        }
    }
    if (english) {
        choice.text.clear();
        choice.rank = Choice::English;
        return &choice.text;
    }
    // With texts in "de", "en" and "fr", the "de" one is taken, "en" clears and replaces it, and
    // "fr" gets nullptr, which makes the reader's text unwanted.
    if (choice.rank == Choice::None) {
        choice.rank = Choice::First;
        return &choice.text;
    }
    return nullptr;
}

void GuideBuilder::aim(std::string* target, size_t limit)
{
    m_target = target;
    m_targetLimit = limit;
    m_targetFull = false;
}

void GuideBuilder::text(std::string_view decoded)
{
    // The min keeps the unsigned subtraction from wrapping. With a limit of 4096 and 4090 bytes
    // held, room is 6.
    const size_t room = m_targetLimit - std::min(m_targetLimit, m_target->size());
    if (decoded.size() <= room) {
        m_target->append(decoded);
        return;
    }
    m_target->append(decoded.substr(0, room));
    dropCutCharacter(*m_target);
    // Dropping a cut character can leave the text below its limit; without this flag later pieces
    // would be joined on after the gap.
    m_targetFull = true;
}

void GuideBuilder::startElement(std::string_view name, const xml::Attributes& attributes)
{
    if (name == "programme") {
        m_inProgramme = true;
        readProgrammeAttributes(attributes);
        m_title.reset();
        m_description.reset();
        aim(nullptr, 0);
    } else if (name == "title") {
        aim(choose(m_title, attributes), kMaxTitleBytes);
    } else if (name == "desc") {
        aim(choose(m_description, attributes), kMaxDescriptionBytes);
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
    m_stopGiven = hasStop;
}

// A programme mostly starts when the one before it stops: the last stamp
// read is kept with its value.
std::optional<std::int64_t> GuideBuilder::time(std::string_view raw)
{
    m_value.clear();
    xml::decodeText(raw, m_value);
    // A stamp that gave no time is remembered as well, so repeating it costs no second parse.
    if (m_value != m_lastStamp) {
        m_lastStamp = m_value;
        m_lastTime = xmltvTime(m_value);
    }
    return m_lastTime;
}

void GuideBuilder::endElement(std::string_view name)
{
    if (name == "title" || name == "desc") {
        aim(nullptr, 0);
    } else if (name == "programme" && m_inProgramme) {
        // A programme without a stop is kept open: it ends where the next
        // one of its channel starts, found once the whole guide is read. One
        // not kept still tells that start.
        if (m_hasChannel && !m_channel.empty() && m_start) {
            if (!m_stopGiven)
                keepProgramme(Row::kOpenStop);
            else if (m_stop && *m_stop >= m_cutoff)
                keepProgramme(*m_stop);
            else
                keepStart();
        }
        m_inProgramme = false;
        m_hasChannel = false;
        m_start.reset();
        m_stop.reset();
    }
}

std::vector<Row>& GuideBuilder::channelRows()
{
    if (m_runs.empty() || m_runs.back().channel != m_channel)
        m_runs.push_back({m_channel, {}});
    return m_runs.back().rows;
}

void GuideBuilder::keepProgramme(std::int64_t stopMs)
{
    channelRows().push_back(Row{*m_start, stopMs, m_text->keep(xml::trimmed(m_title.text)),
                                m_text->keep(xml::trimmed(m_description.text))});
}

void GuideBuilder::keepStart()
{
    channelRows().push_back(Row{*m_start, Row::kStartOnly, {}, {}});
}

} // namespace velmora::xmltv
