#pragma once

#include "index_rows.h"

// The reader is compiled twice, once with AVX2 (index_rows_impl.inc);
// index_rows.cpp picks one by the CPU, and the fuzz target compares them.
namespace velmora::index {
namespace generic {
Rows buildRows(std::string_view answer, Kind kind, const Account& account, BuildProgress* progress);
std::optional<Rows> readIndexFile(const std::string& path, const Account& account);
} // namespace generic
namespace avx2 {
Rows buildRows(std::string_view answer, Kind kind, const Account& account, BuildProgress* progress);
std::optional<Rows> readIndexFile(const std::string& path, const Account& account);
} // namespace avx2
} // namespace velmora::index
