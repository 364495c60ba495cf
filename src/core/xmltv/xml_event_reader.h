#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::xml {

// The attributes of one start tag, read on demand from the tag's raw text.
class Attributes
{
public:
    explicit Attributes(std::string_view raw) : m_raw(raw) {}
    // Steps to the attribute after `at` (0 for the first), giving its name
    // and its value as written; false after the last.
    bool next(size_t& at, std::string_view& name, std::string_view& raw) const;

private:
    std::string_view m_raw; // everything after the element name
};

// What the reader reports. Text is given decoded (entities and character
// references resolved) and only while wantText() is true, so that skipped
// parts of a document cost a memchr and nothing more.
class Handler
{
public:
    virtual ~Handler() = default;
    virtual void startElement(std::string_view name, const Attributes& attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    virtual bool wantText() const = 0;
    virtual void text(std::string_view decoded) = 0;
};

// A lenient, streaming XML event reader made for large real-world guides:
// fed in chunks of any size, it keeps at most one unfinished piece of markup
// between them. Nesting is not checked; a bare "&" or an unknown entity
// stays as text; line ends in text are read as LF, as XML does; comments,
// processing instructions and DOCTYPE are skipped;
// markup cut off by the end of the input is dropped.
//
// Work and memory stay linear in the input whatever it holds: wanted text
// is handed over in pieces as it arrives (the handler joins them), and a
// piece of markup longer than kMaxMarkupBytes is skipped to its end
// without being kept.
class EventReader
{
public:
    static constexpr size_t kMaxMarkupBytes = 1024 * 1024;

    explicit EventReader(Handler& handler) : m_handler(handler) {}

    void feed(std::string_view chunk);
    void finish();
    // Whether the input so far ends inside markup, or inside an entity of
    // wanted text, held back until more comes.
    bool holdsBack() const { return !m_pending.empty() || !m_skipTo.empty(); }

private:
    // Consumes what it can of `data`; returns how many bytes it used.
    size_t consume(std::string_view data, bool last);
    size_t markup(std::string_view data, size_t at, bool last);
    void emitText(std::string_view raw);
    std::string_view unifyLineEnds(std::string_view raw);
    // Gives up an unfinished piece of markup that has grown too long: what
    // follows is skipped up to the end of its kind of markup.
    void skipPendingMarkup();
    // Steps over skipped markup in `chunk`; returns how many bytes it used.
    size_t skip(std::string_view chunk);

    Handler& m_handler;
    std::string m_pending; // an unfinished piece carried to the next chunk
    std::string m_decoded;
    std::string m_lines;       // text whose line ends were made LF
    bool m_afterCr = false;    // the text handed last ended with a CR
    bool m_mayHoldCr = false;  // the input being read holds a CR
    std::string_view m_skipTo; // the end of the markup being skipped
    size_t m_skipMatched = 0;  // how much of it the input so far ends with
};

// Appends `raw` to `out` with the five predefined entities and numeric
// character references resolved; anything else after "&" is kept as it is.
void decodeText(std::string_view raw, std::string& out);

// `text` without the white space around it.
std::string_view trimmed(std::string_view text);

} // namespace velmora::xml
