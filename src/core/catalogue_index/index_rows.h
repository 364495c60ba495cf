#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::index {

// One title of the whole-catalogue index: id, lower-case search key, name,
// image, stream URL ("" for a series), category id. Rows read back from a
// file may be shorter; grouping skips those.
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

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

// Builds the rows of a get_vod_streams or get_series answer, in the
// provider's order. Throws IndexError when the answer is not an array of
// objects.
Rows buildRows(std::string_view answer, Kind kind, const Account& account);

// Writes the rows compactly; a movie's stream URL loses everything up to the
// password, so that no credential is ever on disk. Returns false on failure.
bool writeIndexFile(const std::string& path, const Rows& rows, const Account& account);

// Reads an index file, completing movie stream URLs with `account`; none when
// the file cannot be read or is not an array of arrays.
std::optional<Rows> readIndexFile(const std::string& path, const Account& account);

struct Hit
{
    const Row* row;
    Kind kind;
};

// Titles whose search key contains the query (trimmed, lower case): movies
// first in index order, at most 500 of them, then series up to 1,000 in all.
std::vector<Hit> search(const Rows& movies, const Rows& series, std::string_view query);

std::string lowerCase(std::string_view text);

} // namespace velmora::index
