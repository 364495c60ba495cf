// libFuzzer target for the whole-catalogue index: a movie or series list
// answer built into rows, written and read back (the same rows must return),
// searched; and any bytes read as an index file, which must either be refused
// or read to rows that write and read back the same. Where the CPU has AVX2,
// its build of the reader must give what the generic build gives.
#include "core/catalogue_index/index_rows_builds.h"
#include "fuzz_support.h"

using namespace velmora;

namespace {

const bool kHasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");

template <typename Build> std::optional<index::Rows> built(Build build)
{
    try {
        return build();
    } catch (const index::IndexError&) {
        return std::nullopt;
    }
}

void sameRows(const std::optional<index::Rows>& a, const std::optional<index::Rows>& b)
{
    if (a.has_value() != b.has_value() || (a && !(*a == *b)))
        fuzz::fault("the AVX2 and generic readers disagree");
}

const index::Account& account()
{
    static const index::Account a{"http://panel.example:8080", "user", "pass"};
    return a;
}

std::string scratchFile()
{
    return (fuzz::emptyScratchFolder() + QStringLiteral("/index.json")).toStdString();
}

void writeAndReadBack(const index::Rows& rows)
{
    const std::string path = scratchFile();
    if (!index::writeIndexFile(path, rows, account()))
        fuzz::fault("rows could not be written");
    const std::optional<index::Rows> back = index::readIndexFile(path, account());
    if (!back || !(*back == rows))
        fuzz::fault("the rows read back differ from those written");
}

void buildFromAnswer(std::string_view answer, index::Kind kind)
{
    const std::optional<index::Rows> rows =
        built([&] { return index::generic::buildRows(answer, kind, account(), nullptr); });
    if (kHasAvx2)
        sameRows(rows,
                 built([&] { return index::avx2::buildRows(answer, kind, account(), nullptr); }));
    if (!rows)
        return;
    writeAndReadBack(*rows);
    const std::string query(answer.substr(answer.size() / 3, 3));
    if (index::search(*rows, *rows, query).size() > 1000)
        fuzz::fault("a search gave more than a thousand hits");
}

void readAsFile(std::string_view bytes)
{
    const std::string path = scratchFile();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    const std::optional<index::Rows> rows = index::generic::readIndexFile(path, account());
    if (kHasAvx2)
        sameRows(rows, index::avx2::readIndexFile(path, account()));
    if (rows)
        writeAndReadBack(*rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto picked = fuzz::pick(data, size, 3);
    if (!picked)
        return 0;
    switch (picked->choice) {
    case 0:
        buildFromAnswer(picked->rest, index::Kind::Movies);
        break;
    case 1:
        buildFromAnswer(picked->rest, index::Kind::Series);
        break;
    default:
        readAsFile(picked->rest);
        break;
    }
    return 0;
}
