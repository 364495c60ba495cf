#pragma once

#include <atomic>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::index {

// One title of the whole-catalogue index: id, lower-case search key, name,
// image, stream URL ("" for a series), category id. Rows read back from a
// file may be shorter; grouping skips those. This is the plain form; the
// index itself keeps its rows packed in `Rows`, where a movie's stream URL
// is kept as what follows the account's part (see RowView::streamUrl).
using Row = std::vector<std::string>;

class Rows;

// One row of `Rows`, valid while they live and are not changed.
class RowView
{
public:
    RowView(const Rows* rows, size_t index) : m_rows(rows), m_index(index) {}
    size_t size() const;
    // Field 4 as kept: "" (a series), a whole URL, or what follows the password.
    std::string_view operator[](size_t field) const;
    // The whole stream URL: "" for a series.
    std::string streamUrl() const;
    // The plain form, with the whole stream URL.
    Row toRow() const;

private:
    const Rows* m_rows;
    size_t m_index;
};

// Hundreds of thousands of rows in two allocations: every field's text back
// to back in one buffer, and where each field ends.
class Rows
{
public:
    Rows() = default;
    Rows(std::initializer_list<Row> rows);

    size_t size() const { return m_rowEnds.size(); }
    bool empty() const { return m_rowEnds.empty(); }
    RowView operator[](size_t index) const { return RowView(this, index); }
    void clear();
    // What comes before a stream URL kept without it (the account's part).
    void setStreamPrefix(std::string prefix) { m_streamPrefix = std::move(prefix); }
    // Room for about this much text, so that the buffer is not copied as it
    // grows (untouched room costs address space, not memory).
    void reserveFor(size_t bytes);
    // The same rows in their plain form.
    bool operator==(const Rows& other) const;

    // Building: the fields of a row one after the other, then endRow().
    void addField(std::string_view text);
    std::string& fieldBuffer() { return m_text; } // to write a field in place…
    void endField();                              // …and mark where it ends
    void endRow();
    void append(const Row& row);
    // Drops the rows from `count` on, and any row begun after them.
    void truncate(size_t count);

    class Iterator
    {
    public:
        Iterator(const Rows* rows, size_t index) : m_rows(rows), m_index(index) {}
        RowView operator*() const { return RowView(m_rows, m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

    private:
        const Rows* m_rows;
        size_t m_index;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

    // Every row's search key folded for matching (see foldForSearch), each
    // followed by a NUL: one buffer that a search scans in a single pass.
    const std::string& searchText() const { return m_searchText; }
    // Where row `index`'s folded key ends (its NUL) in searchText().
    size_t searchKeyEnd(size_t index) const { return m_keyEnds[index]; }

private:
    friend class RowView;
    std::string m_streamPrefix;
    std::string m_text;
    std::vector<size_t> m_fieldEnds; // into m_text, all rows' fields in order
    std::vector<size_t> m_rowEnds;   // into m_fieldEnds, one per row
    std::string m_searchText;
    std::vector<size_t> m_keyEnds; // into m_searchText, one per row
};

enum class Kind { Movies, Series };

// What the worker gets: plain text only.
struct Account
{
    std::string base;
    std::string user;
    std::string pass;
    std::string moviePrefix() const { return base + "/movie/" + user + "/" + pass + "/"; }
};

class IndexError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// How far a build has got, for another thread to read while it runs.
struct BuildProgress
{
    std::atomic<size_t> bytes{0}; // of the answer, read
    std::atomic<size_t> rows{0};  // built from them
};

// Builds the rows of a get_vod_streams or get_series answer, in the
// provider's order. Throws IndexError when the answer is not an array of
// objects.
Rows buildRows(std::string_view answer, Kind kind, const Account& account,
               BuildProgress* progress = nullptr);

// Writes the rows compactly; a movie's stream URL loses everything up to the
// password, so that no credential is ever on disk. Returns false on failure.
bool writeIndexFile(const std::string& path, const Rows& rows, const Account& account);

// Reads an index file, completing movie stream URLs with `account`; none when
// the file cannot be read or is not an array of arrays.
std::optional<Rows> readIndexFile(const std::string& path, const Account& account);

struct Hit
{
    RowView row;
    Kind kind;
};

// Titles whose search key contains the query, both folded: movies first in
// index order, at most 500 of them, then series up to 1,000 in all.
std::vector<Hit> search(const Rows& movies, const Rows& series, std::string_view query);

// Text as searching compares it: lower case, accents and other marks taken
// off the Unicode way (decomposed, the combining marks dropped), a few
// letters that do not decompose spelt as their base ("ø" as "o", "ß" as
// "ss"), and NULs as spaces. "Amélie" and "AMELIE" fold alike.
void appendFolded(std::string& out, std::string_view text);
std::string foldForSearch(std::string_view text);

std::string lowerCase(std::string_view text);
// The same, appended to `out` (no string of its own: the index writes
// hundreds of thousands of keys).
void appendLowerCase(std::string& out, std::string_view text);

} // namespace velmora::index
