#include "xml_event_reader.h"

#include <array>
#include <cstring>

namespace velmora::xml {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Character classes by table: names and tags are read a byte at a time, and
// one look-up beats a chain of comparisons.
enum : unsigned char { kNameStart = 1, kNameChar = 2, kTagStop = 4 };
constexpr auto kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool start =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        classes[size_t(c)] = (start ? kNameStart : 0) | (name ? kNameChar : 0) |
                             (c == '>' || c == '"' || c == '\'' ? kTagStop : 0);
    }
    return classes;
}();

bool isNameStart(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & kNameStart;
}

bool isNameChar(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & kNameChar;
}

void appendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Reads "#123;" or "#x1F;" after an "&"; returns the length used, 0 if none.
size_t characterReference(std::string_view s, std::string& out)
{
    if (s.size() < 3 || s[0] != '#')
        return 0;
    const bool hex = s[1] == 'x' || s[1] == 'X';
    size_t i = hex ? 2 : 1;
    unsigned long code = 0;
    const size_t digitsStart = i;
    for (; i < s.size() && i < 12; ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        code = code * (hex ? 16 : 10) + digit;
    }
    if (i == digitsStart || i >= s.size() || s[i] != ';')
        return 0;
    const bool valid = code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid)
        return 0;
    appendUtf8(out, code);
    return i + 1;
}

struct NamedEntity
{
    std::string_view name;
    char value;
};
constexpr NamedEntity kEntities[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};

// Where the tag that starts in `s` ends (its ">"), stepping over quoted
// attribute values, which may hold a ">"; s.size() when it does not end.
// Tags are short: one pass over their bytes beats a search per character.
size_t tagEnd(std::string_view s, size_t from)
{
    const char* base = s.data();
    const size_t size = s.size();
    for (size_t at = from; at < size; ++at) {
        const char c = base[at];
        if (!(kClasses[static_cast<unsigned char>(c)] & kTagStop))
            continue;
        if (c == '>')
            return at;
        const void* close = std::memchr(base + at + 1, c, size - at - 1); // the closing quote
        if (!close)
            return size;
        at = size_t(static_cast<const char*>(close) - base);
    }
    return size;
}

// The first "<" in [from, end), or null. Between tags there are mostly a
// few bytes of indentation: looking at those directly beats calling memchr.
const char* nextLessThan(const char* from, const char* end)
{
    const char* near = end - from > 16 ? from + 16 : end;
    for (const char* p = from; p < near; ++p)
        if (*p == '<')
            return p;
    if (near == end)
        return nullptr;
    return static_cast<const char*>(std::memchr(near, '<', size_t(end - near)));
}

// How many bytes at the end of `text` may be the start of an entity or a
// character reference that the next chunk finishes ("&am", "&#x1F"); the
// longest one ("&#x10FFFF;") is ten bytes.
size_t unfinishedEntity(std::string_view text)
{
    constexpr size_t kLongest = 10;
    // Only the last bytes are looked at: a long text is not scanned again.
    const std::string_view tail = text.substr(text.size() > kLongest ? text.size() - kLongest : 0);
    const size_t amp = tail.rfind('&');
    if (amp == std::string_view::npos)
        return 0;
    return tail.find(';', amp) == std::string_view::npos ? tail.size() - amp : 0;
}

} // namespace

void decodeText(std::string_view raw, std::string& out)
{
    size_t at = 0;
    while (at < raw.size()) {
        const void* amp = std::memchr(raw.data() + at, '&', raw.size() - at);
        if (!amp) {
            out.append(raw.substr(at));
            return;
        }
        const size_t pos = static_cast<const char*>(amp) - raw.data();
        out.append(raw.substr(at, pos - at));
        const std::string_view rest = raw.substr(pos + 1);
        size_t used = characterReference(rest, out);
        if (!used) {
            for (const NamedEntity& entity : kEntities) {
                if (rest.substr(0, entity.name.size()) == entity.name) {
                    out += entity.value;
                    used = entity.name.size();
                    break;
                }
            }
        }
        if (!used)
            out += '&'; // a bare "&" or an entity we do not know: kept as text
        at = pos + 1 + used;
    }
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool Attributes::next(size_t& at, std::string_view& name, std::string_view& raw) const
{
    size_t i = at;
    const std::string_view s = m_raw;
    while (i < s.size()) {
        while (i < s.size() && (isSpace(s[i]) || s[i] == '/'))
            ++i;
        const size_t nameStart = i;
        while (i < s.size() && isNameChar(s[i]))
            ++i;
        const std::string_view attribute = s.substr(nameStart, i - nameStart);
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (attribute.empty()) {
            ++i; // a stray character: step over it
            continue;
        }
        if (i >= s.size() || s[i] != '=')
            continue; // an attribute without a value
        ++i;
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
            const char quote = s[i++];
            const size_t end = s.find(quote, i);
            raw = s.substr(i, end == std::string_view::npos ? s.size() - i : end - i);
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else {
            const size_t start = i;
            while (i < s.size() && !isSpace(s[i]))
                ++i;
            raw = s.substr(start, i - start);
        }
        name = attribute;
        at = i;
        return true;
    }
    at = s.size();
    return false;
}

namespace {
// Whether `text` holds a CR: most guides hold none, and one look per chunk
// spares a look per text.
bool holdsCr(std::string_view text)
{
    return std::memchr(text.data(), '\r', text.size()) != nullptr;
}
} // namespace

void EventReader::feed(std::string_view chunk)
{
    m_mayHoldCr = m_afterCr || holdsCr(chunk) || holdsCr(m_pending);
    if (!m_skipTo.empty()) {
        chunk.remove_prefix(skip(chunk));
        if (chunk.empty())
            return;
    }
    if (m_pending.empty()) {
        const size_t used = consume(chunk, false);
        m_pending.assign(chunk.substr(used));
    } else {
        m_pending.append(chunk);
        const size_t used = consume(m_pending, false);
        m_pending.erase(0, used);
    }
    if (m_pending.size() > kMaxMarkupBytes)
        skipPendingMarkup();
}

void EventReader::finish()
{
    m_mayHoldCr = m_afterCr || holdsCr(m_pending);
    if (m_skipTo.empty())
        consume(m_pending, true);
    m_pending.clear();
    m_skipTo = {};
}

void EventReader::skipPendingMarkup()
{
    const std::string_view held(m_pending);
    if (held.substr(0, 4) == "<!--")
        m_skipTo = "-->";
    else if (held.substr(0, 9) == "<![CDATA[")
        m_skipTo = "]]>";
    else if (held.substr(0, 2) == "<?")
        m_skipTo = "?>";
    else
        m_skipTo = ">"; // a tag or a declaration
    // The held piece may already end with the start of the end mark.
    m_skipMatched = 0;
    const std::string_view tail = held.substr(held.size() - std::min(held.size(), size_t(2)));
    skip(tail);
    m_pending.clear();
}

size_t EventReader::skip(std::string_view chunk)
{
    // Matched a byte at a time against an end mark of at most three bytes,
    // none of which repeats its own start ("-->", "]]>", "?>", ">") except
    // "--" and "]]", handled by staying matched on the repeated byte.
    for (size_t at = 0; at < chunk.size(); ++at) {
        const char c = chunk[at];
        if (c == m_skipTo[m_skipMatched]) {
            if (++m_skipMatched == m_skipTo.size()) {
                m_skipTo = {};
                m_skipMatched = 0;
                return at + 1;
            }
        } else if (m_skipMatched > 0 && c == m_skipTo[0] && c == m_skipTo[m_skipMatched - 1]) {
            // "--" then "-": still two matched.
        } else {
            m_skipMatched = c == m_skipTo[0] ? 1 : 0;
        }
    }
    return chunk.size();
}

// XML reads a CRLF pair and a lone CR as one LF before anything else (a
// character reference "&#13;" stays a CR). A pair may be cut between two
// pieces of the same text: the CR that ends one is remembered.
std::string_view EventReader::unifyLineEnds(std::string_view raw)
{
    if (!m_mayHoldCr)
        return raw;
    const bool afterCr = m_afterCr;
    m_afterCr = raw.back() == '\r';
    if (afterCr && raw.front() == '\n')
        raw.remove_prefix(1);
    if (raw.empty() || !std::memchr(raw.data(), '\r', raw.size()))
        return raw;
    m_lines.clear();
    for (size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] != '\r') {
            m_lines += raw[at];
            continue;
        }
        m_lines += '\n';
        if (at + 1 < raw.size() && raw[at + 1] == '\n')
            ++at;
    }
    return m_lines;
}

void EventReader::emitText(std::string_view raw)
{
    if (raw.empty() || !m_handler.wantText())
        return;
    raw = unifyLineEnds(raw);
    if (raw.empty())
        return;
    // Most text has no entity: handed over as it stands.
    if (!std::memchr(raw.data(), '&', raw.size())) {
        m_handler.text(raw);
        return;
    }
    m_decoded.clear();
    decodeText(raw, m_decoded);
    if (!m_decoded.empty())
        m_handler.text(m_decoded);
}

size_t EventReader::consume(std::string_view data, bool last)
{
    size_t at = 0;
    while (at < data.size()) {
        const char* lt = nextLessThan(data.data() + at, data.data() + data.size());
        if (!lt) {
            if (!last && m_handler.wantText()) {
                // Text may go on in the next chunk: handed over now, but for
                // an entity that may be cut in two, kept for the next chunk.
                const size_t keep = unfinishedEntity(data.substr(at));
                emitText(data.substr(at, data.size() - at - keep));
                return data.size() - keep;
            }
            emitText(data.substr(at));
            return data.size();
        }
        const size_t pos = size_t(lt - data.data());
        emitText(data.substr(at, pos - at));
        const size_t next = markup(data, pos, last);
        if (next == std::string_view::npos)
            return pos; // unfinished markup: wait for more input
        at = next;
    }
    return at;
}

// Handles the markup that starts at data[at] == '<'. Returns where reading goes
// on, or npos when the markup does not end within `data` (and more may come).
size_t EventReader::markup(std::string_view data, size_t at, bool last)
{
    m_afterCr = false; // a CR before markup is a line end of its own
    const auto need = [&](size_t end) { return end == std::string_view::npos && !last; };
    const std::string_view rest = data.substr(at);
    if (rest.size() < 2)
        return last ? data.size() : std::string_view::npos;
    const char c = rest[1];

    if (c == '!') {
        if (rest.size() < 9 && !last &&
            (std::string_view("<![CDATA[").substr(0, rest.size()) == rest ||
             std::string_view("<!--").substr(0, rest.size()) == rest))
            return std::string_view::npos;
        if (rest.substr(0, 4) == "<!--") {
            const size_t end = rest.find("-->", 4);
            if (need(end))
                return std::string_view::npos;
            return end == std::string_view::npos ? data.size() : at + end + 3;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            const size_t end = rest.find("]]>", 9);
            if (need(end))
                return std::string_view::npos;
            if (end == std::string_view::npos)
                return data.size(); // cut off: dropped
            if (end > 9 && m_handler.wantText()) {
                const std::string_view text = unifyLineEnds(rest.substr(9, end - 9));
                if (!text.empty())
                    m_handler.text(text);
            }
            m_afterCr = false;
            return at + end + 3;
        }
        // DOCTYPE or another declaration, with an optional internal subset.
        const size_t bracket = rest.find('[');
        const size_t close = rest.find('>');
        size_t end = close;
        if (bracket != std::string_view::npos && bracket < close) {
            const size_t subsetEnd = rest.find("]>", bracket);
            end = subsetEnd == std::string_view::npos ? subsetEnd : subsetEnd + 1;
        }
        if (need(end))
            return std::string_view::npos;
        return end == std::string_view::npos ? data.size() : at + end + 1;
    }
    if (c == '?') {
        const size_t end = rest.find("?>", 2);
        if (need(end))
            return std::string_view::npos;
        return end == std::string_view::npos ? data.size() : at + end + 2;
    }

    const bool closing = c == '/';
    const size_t nameStart = closing ? 2 : 1;
    if (nameStart >= rest.size())
        return last ? data.size() : std::string_view::npos;
    if (!isNameStart(rest[nameStart])) {
        // Not markup ("a < b", "<3"): the "<" is text.
        if (m_handler.wantText())
            m_handler.text("<");
        return at + 1;
    }
    size_t nameEnd = nameStart + 1;
    while (nameEnd < rest.size() && isNameChar(rest[nameEnd]))
        ++nameEnd;
    const size_t i = tagEnd(rest, nameEnd);
    if (i >= rest.size())
        return last ? data.size() : std::string_view::npos;
    const std::string_view name = rest.substr(nameStart, nameEnd - nameStart);
    if (closing) {
        m_handler.endElement(name);
    } else {
        const bool selfClosing = i > nameEnd && rest[i - 1] == '/';
        const Attributes attributes(rest.substr(nameEnd, i - nameEnd - (selfClosing ? 1 : 0)));
        m_handler.startElement(name, attributes);
        if (selfClosing)
            m_handler.endElement(name);
    }
    return at + i + 1;
}

} // namespace velmora::xml
