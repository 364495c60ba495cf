#pragma once

#include "xml_event_reader.h"
#include "xmltv_parse.h"

#include <utility>

namespace velmora::xmltv {

// Keeps the programmes as the reader's events go by, as runs of rows in
// file order whose text goes to an arena the caller owns.
class GuideBuilder : public xml::Handler
{
public:
    GuideBuilder(std::int64_t cutoffMs, TextArena& text) : m_cutoff(cutoffMs), m_text(&text) {}

    // Where the text of rows kept from now on goes.
    void keepTextIn(TextArena& text) { m_text = &text; }
    // The rows kept since the last call.
    std::vector<ChannelRun> takeRuns() { return std::exchange(m_runs, {}); }
    // Whether the events so far end inside a programme, so that what
    // follows cannot be read without them.
    bool insideProgramme() const { return m_inProgramme; }

    void startElement(std::string_view name, const xml::Attributes& attributes) override;
    void endElement(std::string_view name) override;
    bool wantText() const override { return m_target != nullptr && !m_targetFull; }
    void text(std::string_view decoded) override;

    // Titles and descriptions longer than any real one are cut here, at a
    // whole character; the rest of the text is passed over.
    static constexpr size_t kMaxTitleBytes = 4 * 1024;
    static constexpr size_t kMaxDescriptionBytes = 64 * 1024;

private:
    struct Choice
    {
        enum Rank { None, First, English };
        std::string text;
        Rank rank = None;
        void reset() // keeps the text's room: a guide has a million programmes
        {
            text.clear();
            rank = None;
        }
    };
    std::string* choose(Choice& choice, const xml::Attributes& attributes);
    void aim(std::string* target, size_t limit);
    void readProgrammeAttributes(const xml::Attributes& attributes);
    std::optional<std::int64_t> time(std::string_view raw);
    std::vector<Row>& channelRows();
    void keepProgramme(std::int64_t stopMs);
    void keepStart();

    std::int64_t m_cutoff;
    TextArena* m_text;
    std::vector<ChannelRun> m_runs;
    bool m_inProgramme = false;
    bool m_hasChannel = false;
    std::string m_channel, m_value;
    Choice m_title, m_description;
    std::optional<std::int64_t> m_start, m_stop;
    bool m_stopGiven = false;
    std::string* m_target = nullptr;
    size_t m_targetLimit = 0;
    bool m_targetFull = false;
    std::string m_lastStamp;
    std::optional<std::int64_t> m_lastTime;
};

} // namespace velmora::xmltv
