#include "index_rows.h"

#include "core/platform/platform.h"
#include "index_rows_builds.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velmora::index {

namespace {

bool useAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                                  __builtin_cpu_supports("bmi2") &&
                                  __builtin_cpu_supports("pclmul");
    return supported;
}

std::string_view trim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

void writeString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

size_t RowView::size() const
{
    const size_t first = m_index ? m_rows->m_rowEnds[m_index - 1] : 0;
    return m_rows->m_rowEnds[m_index] - first;
}

std::string_view RowView::operator[](size_t field) const
{
    const size_t at = (m_index ? m_rows->m_rowEnds[m_index - 1] : 0) + field;
    const size_t begin = at ? m_rows->m_fieldEnds[at - 1] : 0;
    return std::string_view(m_rows->m_text).substr(begin, m_rows->m_fieldEnds[at] - begin);
}

namespace {

// A stream address kept whole; any other kept text is what follows the
// account's movie address. Only the scheme tells them apart: a panel may
// give a title an id that merely starts with "http".
bool isWholeAddress(std::string_view kept)
{
    return kept.substr(0, 7) == "http://" || kept.substr(0, 8) == "https://";
}

} // namespace

std::string RowView::streamUrl() const
{
    if (size() <= 4)
        return {};
    const std::string_view kept = (*this)[4];
    if (kept.empty() || isWholeAddress(kept))
        return std::string(kept);
    return m_rows->m_streamPrefix + std::string(kept);
}

Row RowView::toRow() const
{
    Row row;
    for (size_t i = 0; i < size(); ++i)
        row.push_back(i == 4 ? streamUrl() : std::string((*this)[i]));
    return row;
}

bool Rows::operator==(const Rows& other) const
{
    if (size() != other.size())
        return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].toRow() != other[i].toRow())
            return false;
    return true;
}

Rows::Rows(std::initializer_list<Row> rows)
{
    for (const Row& row : rows)
        append(row);
}

void Rows::clear()
{
    m_text = std::string();
    m_fieldEnds = {};
    m_rowEnds = {};
    m_searchText = std::string();
    m_keyEnds = {};
}

void Rows::reserveFor(size_t bytes)
{
    m_text.reserve(bytes);
    // Rows of real catalogues take a few hundred bytes of text each.
    m_fieldEnds.reserve(bytes / 24);
    m_rowEnds.reserve(bytes / 144);
    m_keyEnds.reserve(bytes / 144);
    m_searchText.reserve(bytes / 8);
    // Tens of MB written once: in 2 MB pages the kernel takes a few dozen page
    // faults instead of thousands (which cost more than the writing in a VM).
    platform::adviseLargePages(m_text.data(), m_text.capacity());
    platform::adviseLargePages(m_fieldEnds.data(), m_fieldEnds.capacity() * sizeof(size_t));
    platform::adviseLargePages(m_searchText.data(), m_searchText.capacity());
    platform::adviseLargePages(m_keyEnds.data(), m_keyEnds.capacity() * sizeof(size_t));
}

void Rows::addField(std::string_view text)
{
    m_text.append(text);
    endField();
}

void Rows::endField()
{
    m_fieldEnds.push_back(m_text.size());
}

void Rows::endRow()
{
    const size_t firstField = m_rowEnds.empty() ? 0 : m_rowEnds.back();
    m_rowEnds.push_back(m_fieldEnds.size());
    if (m_fieldEnds.size() - firstField > 1) {
        const size_t begin = m_fieldEnds[firstField];
        appendFolded(m_searchText,
                     std::string_view(m_text).substr(begin, m_fieldEnds[firstField + 1] - begin));
    }
    m_searchText.push_back('\0');
    m_keyEnds.push_back(m_searchText.size() - 1);
}

void Rows::truncate(size_t count)
{
    if (count > m_rowEnds.size())
        return;
    m_rowEnds.resize(count);
    m_fieldEnds.resize(count ? m_rowEnds.back() : 0);
    m_text.resize(m_fieldEnds.empty() ? 0 : m_fieldEnds.back());
    m_keyEnds.resize(count);
    m_searchText.resize(count ? m_keyEnds.back() + 1 : 0);
}

void Rows::append(const Row& row)
{
    for (const std::string& field : row)
        addField(field);
    endRow();
}

void appendLowerCase(std::string& out, std::string_view text)
{
    const size_t at = out.size();
    out.append(text);
    bool ascii = true;
    for (size_t i = at; i < out.size(); ++i) {
        char& c = out[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    }
    if (ascii)
        return;
    // Titles such as "ÉTÉ" need the full Unicode rules.
    out.resize(at);
    out.append(QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString());
}

namespace {

// Letters that keep their look without a mark to drop: spelt as their base.
QString withoutStrokes(const QString& text)
{
    static const std::pair<char16_t, const char16_t*> spellings[] = {
        {u'ø', u"o"},  {u'ł', u"l"},  {u'đ', u"d"},  {u'ħ', u"h"},  {u'ı', u"i"},
        {u'ß', u"ss"}, {u'æ', u"ae"}, {u'œ', u"oe"}, {u'þ', u"th"}, {u'ð', u"d"},
    };
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto* spelling = std::find_if(std::begin(spellings), std::end(spellings),
                                            [c](const auto& s) { return s.first == c.unicode(); });
        if (spelling != std::end(spellings))
            out += QString::fromUtf16(spelling->second);
        else
            out += c;
    }
    return out;
}

} // namespace

void appendFolded(std::string& out, std::string_view text)
{
    // Nearly every key is plain ASCII: one branch-free pass (which the
    // compiler vectorises) copies it lower-cased and finds whether it was;
    // only a key with other letters is taken back and folded the Unicode way.
    const size_t at = out.size();
    out.resize(at + text.size());
    char* const to = out.data() + at;
    unsigned char high = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        high |= u;
        const unsigned char lower = (unsigned char)(u - 'A') < 26 ? u + 32 : u;
        to[i] = char(u == 0 ? ' ' : lower);
    }
    if (!(high & 0x80))
        return;
    out.resize(at);
    const QString decomposed = QString::fromUtf8(text.data(), qsizetype(text.size()))
                                   .normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)
            continue;
        folded += c.isNull() ? QChar(u' ') : c;
    }
    out.append(withoutStrokes(folded.toCaseFolded()).toStdString());
}

std::string foldForSearch(std::string_view text)
{
    std::string out;
    appendFolded(out, text);
    return out;
}

std::string lowerCase(std::string_view text)
{
    std::string out;
    appendLowerCase(out, text);
    return out;
}

Rows buildRows(std::string_view answer, Kind kind, const Account& account, BuildProgress* progress)
{
    return useAvx2() ? avx2::buildRows(answer, kind, account, progress)
                     : generic::buildRows(answer, kind, account, progress);
}

std::optional<Rows> readIndexFile(const std::string& path, const Account& account)
{
    return useAvx2() ? avx2::readIndexFile(path, account) : generic::readIndexFile(path, account);
}

bool writeIndexFile(const std::string& path, const Rows& rows, const Account& account)
{
    const std::string prefix = account.moviePrefix();
    std::string out = "[";
    out.reserve(rows.size() * 160);
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",[" : "[";
        const RowView row = rows[r];
        for (size_t i = 0; i < row.size(); ++i) {
            if (i)
                out += ',';
            std::string_view field = row[i];
            // The account stays out of the file, unless what follows it
            // would read back as another address.
            if (i == 4 && field.substr(0, prefix.size()) == prefix &&
                field.size() > prefix.size() && !isWholeAddress(field.substr(prefix.size())))
                field.remove_prefix(prefix.size());
            writeString(out, field);
        }
        out += ']';
    }
    out += ']';
    const std::string partial = path + ".partial";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(partial.c_str(), "wb"),
                                                         std::fclose);
    if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size())
        return false;
    file.reset();
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

namespace {

// Appends the rows whose folded key holds `q`, in order, until `hits` holds
// `cap`. One pass of memmem over all the keys, which are NUL-separated (and
// neither keys nor the query hold a NUL), so a match never spans two rows.
void collectHits(const Rows& rows, Kind kind, const std::string& q, size_t cap,
                 std::vector<Hit>& hits)
{
    const std::string& text = rows.searchText();
    size_t from = 0;
    size_t row = 0;
    while (hits.size() < cap && from < text.size()) {
        const size_t at = platform::findFrom(text, from, q);
        if (at == std::string::npos)
            return;
        while (rows.searchKeyEnd(row) < at)
            ++row;
        hits.push_back({rows[row], kind});
        from = rows.searchKeyEnd(row) + 1;
        ++row;
    }
}

} // namespace

std::vector<Hit> search(const Rows& movies, const Rows& series, std::string_view query)
{
    std::vector<Hit> hits;
    const std::string q = foldForSearch(trim(query));
    if (q.find_first_not_of(' ') == std::string::npos)
        return hits; // empty, or nothing but marks and spaces
    collectHits(movies, Kind::Movies, q, 500, hits);
    collectHits(series, Kind::Series, q, 1000, hits);
    return hits;
}

} // namespace velmora::index
