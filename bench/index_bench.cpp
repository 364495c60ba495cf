// Catalogue index speed and memory, each figure beside a baseline measured in
// the same run on the same bytes:
//   answer -> rows      vs  a simdjson On Demand loop counting the elements,
//                       and QJsonDocument::fromJson plus a walk over the same fields
//   index file read     vs  the counting loop over the file
//   search (few hits)   vs  a plain substring loop over the same keys; the
//                       same with an accented query
//   the search screen's answer for a three-letter query (1,000 hits made
//                       ready for the grid) vs the same loop, and vs a frame
// Usage: index_bench [--titles N] [--memory]   (plus Google Benchmark flags)
#include "catalogue.h"
#include "core/catalogue_index/index_rows.h"
#include "core/services/search_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <map>
#include <simdjson.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Input shared by the benchmarks, filled once in main before they run. The first two hold whole
// JSON answers, while g_indexFile holds a path and not the file's contents.
std::string g_vodAnswer, g_seriesAnswer, g_indexFile;
index::Rows g_movies, g_series;
const index::Account kAccount{"http://127.0.0.1:8080", "user", "pass"};

// Walks the top-level array without decoding its values, which makes it a low bar for the row
// builder and the index reader to be measured against. The text must be a JSON array.
size_t countElements(std::string_view json)
{
    simdjson::ondemand::parser parser; // a fresh one, as the index code uses
    // simdjson may read beyond the end of its input, so it needs this padded copy. The copy is
    // part of the baseline's time, and it must outlive the document that points into it.
    const simdjson::padded_string padded(json);
    auto document = parser.iterate(padded);
    size_t count = 0;
    // Moving to the next element skips whatever was left unread in the current one.
    for (auto element : document.get_array()) {
        (void)element;
        ++count;
    }
    return count;
}

void BM_CountElements(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(countElements(g_vodAnswer));
    // Turns the time into throughput. The row builder and the QJsonDocument walk report over the
    // same answer, so their figures can be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations() * g_vodAnswer.size()));
}

void BM_BuildRows(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(index::buildRows(g_vodAnswer, index::Kind::Movies, kAccount));
    state.SetBytesProcessed(int64_t(state.iterations() * g_vodAnswer.size()));
}

void BM_QJsonDocumentWalk(benchmark::State& state)
{
    // Converted outside the loop, so the timing covers parsing and walking but not this copy.
    const QByteArray bytes = QByteArray::fromStdString(g_vodAnswer);
    for (auto _ : state) {
        const QJsonArray array = QJsonDocument::fromJson(bytes).array();
        size_t total = 0;
        for (const QJsonValue& value : array) {
            const QJsonObject object = value.toObject();
            // The values may be numbers or strings, and QJsonValue::toString would give an empty
            // string for a number, hence the detour through QVariant. A numeric id of 42 adds 2 to
            // the total; a missing key adds 0.
            for (const char* key : {"stream_id", "name", "stream_icon", "container_extension",
                                    "category_id", "rating"})
                total += object.value(QLatin1String(key)).toVariant().toString().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * g_vodAnswer.size()));
}

// Loads the file anew in each iteration, so the baseline for reading the index includes the file
// access as well as the scan.
void BM_CountIndexFile(benchmark::State& state)
{
    for (auto _ : state) {
        simdjson::padded_string text;
        if (simdjson::padded_string::load(g_indexFile).get(text))
            state.SkipWithError("cannot read the index file");
        benchmark::DoNotOptimize(countElements(std::string_view(text.data(), text.size())));
    }
}

// Overwrites the same path with the same rows each time, so the benchmarks that read the file
// afterwards still find the movie index there.
void BM_WriteIndexFile(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(index::writeIndexFile(g_indexFile, g_movies, kAccount));
}

void BM_ReadIndexFile(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(index::readIndexFile(g_indexFile, kAccount));
}

void BM_PlainSubstringLoop(benchmark::State& state)
{
    for (auto _ : state) {
        size_t hits = 0;
        // Covers both row sets, as the search it is compared with does. A row adds at most 1,
        // however often the text occurs in its column 1.
        for (const auto* rows : {&g_movies, &g_series})
            for (const auto& row : *rows)
                hits += row[1].find("zzq") != std::string::npos;
        benchmark::DoNotOptimize(hits);
    }
}

// Uses the same query as the plain loop, so the ratio compares like with like.
void BM_Search(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(index::search(g_movies, g_series, "zzq"));
}

// Also set against the plain loop for "zzq", so any extra cost of capitals and a letter outside
// ASCII shows in the ratio.
void BM_SearchAccented(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(index::search(g_movies, g_series, "ZZQÉ"));
}

// What the screen waits for after the typing pause: the hits of a common
// three-letter query, as the items the grid shows.
void BM_ScreenAnswer(benchmark::State& state)
{
    size_t hits = 0;
    for (auto _ : state) {
        // Both steps are timed: finding the hits and turning them into items.
        const SearchResults results =
            SearchService::resultsOf(index::search(g_movies, g_series, "the"));
        hits = size_t(results.items.size());
        benchmark::DoNotOptimize(results);
    }
    state.counters["hits"] = double(hits);
}

// Both sides of a ratio must use the same time unit, because the recorded times are divided as
// they stand. Each benchmark runs for at least two seconds to steady its average.
BENCHMARK(BM_CountElements)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_QJsonDocumentWalk)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WriteIndexFile)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CountIndexFile)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadIndexFile)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainSubstringLoop)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SearchAccented)->Unit(benchmark::kMillisecond)->MinTime(2);
// Must stay in milliseconds: main divides this time by the length of a frame in milliseconds.
BENCHMARK(BM_ScreenAnswer)->Unit(benchmark::kMillisecond)->MinTime(2);

// Prints the usual console table and also keeps each benchmark's time, so that main can work out
// ratios once all have run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> t;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            // The library adds settings to the name, so "BM_Search/min_time:2.000" is cut to
            // "BM_Search", the key main looks up. A name without a slash is kept whole.
            t[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Builds the movie rows in a forked child and sends the growth of its peak memory back through a
// pipe. The peak is a high-water mark that does not fall when memory is freed, so the work is kept
// out of the process that runs the benchmarks.
void measureMemory()
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const pid_t child = fork();
    if (child == 0) {
        rusage start{};
        // Taken before building, so that memory the child already holds, the answers among it, is
        // not counted as growth.
        getrusage(RUSAGE_SELF, &start);
        auto rows = index::buildRows(g_vodAnswer, index::Kind::Movies, kAccount);
        benchmark::DoNotOptimize(rows);
        rusage end{};
        getrusage(RUSAGE_SELF, &end);
        // Linux reports ru_maxrss in KiB; the result is in bytes, like the answer's size it is
        // divided by.
        const double grown = double(end.ru_maxrss - start.ru_maxrss) * 1024;
        (void)!write(pipeFd[1], &grown, sizeof grown);
        // Leaves without exit handlers or flushing stdio, so output buffered by the parent before
        // the fork is not printed twice.
        _exit(0);
    }
    double grown = 0;
    (void)!read(pipeFd[0], &grown, sizeof grown);
    // Reaps the child after its figure has been read, so it does not linger as a zombie.
    waitpid(child, nullptr, 0);
    std::printf("memory: answer %.0f MiB, peak growth while building %.0f MiB, ratio %.2f "
                "(goal <= 2.5)\n",
                double(g_vodAnswer.size()) / (1 << 20), grown / (1 << 20),
                grown / double(g_vodAnswer.size()));
}

} // namespace

int main(int argc, char** argv)
{
    int titles = 300000;
    bool memory = false;
    // Collects what is left for Google Benchmark, which expects the program name first.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // A value must follow; a bare --titles at the end is passed on with the other arguments.
        if (!std::strcmp(argv[i], "--titles") && i + 1 < argc)
            titles = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--memory"))
            memory = true;
        else
            rest.push_back(argv[i]);
    }
    {
        // The stand-in panel's generator: the mixed types real panels send.
        peers::Catalogue catalogue(titles, 1);
        // The catalogue lives only in this block, so it is gone before memory is measured and just
        // the two answer texts remain.
        g_vodAnswer = catalogue.vodStreamsJson(std::nullopt);
        g_seriesAnswer = catalogue.seriesJson(std::nullopt);
    }
    if (memory) // before anything else grows this process
        measureMemory();
    g_movies = index::buildRows(g_vodAnswer, index::Kind::Movies, kAccount);
    g_series = index::buildRows(g_seriesAnswer, index::Kind::Series, kAccount);
    g_indexFile = (fs::temp_directory_path() / "velmora-index-bench.json").string();
    // Written here too, so the benchmarks that read the file have it even when a filter leaves out
    // the one that writes it.
    index::writeIndexFile(g_indexFile, g_movies, kAccount);
    std::printf("catalogue: %zu movies (%.0f MB answer), %zu series\n", g_movies.size(),
                double(g_vodAnswer.size()) / 1e6, g_series.size());
    // Initialize takes the flags it knows out of the list and lowers the count to match.
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.t;
    // The measured code stands over its baseline, so lower is better, except for the QJsonDocument
    // line, which is turned round. A frame lasts 1000 / 60 = 16.7 ms, so a screen answer of 8.35
    // ms prints 0.50.
    std::printf(
        "\nratios (same run):\n"
        "  rows / counting loop          = %.2f  (goal <= 1.5)\n"
        "  QJsonDocument walk / rows     = %.2f  (goal >= 5)\n"
        "  index read / counting loop    = %.2f  (goal <= 1.3)\n"
        "  index write / counting loop   = %.2f\n"
        "  search / plain substring loop = %.2f  (goal <= 2)\n"
        "  accented search / plain loop  = %.2f  (goal <= 2)\n"
        "  screen answer / plain loop    = %.2f\n"
        "  screen answer / 60 Hz frame   = %.2f  (goal <= 1)\n",
        t["BM_BuildRows"] / t["BM_CountElements"], t["BM_QJsonDocumentWalk"] / t["BM_BuildRows"],
        t["BM_ReadIndexFile"] / t["BM_CountIndexFile"],
        t["BM_WriteIndexFile"] / t["BM_CountIndexFile"],
        t["BM_Search"] / t["BM_PlainSubstringLoop"],
        t["BM_SearchAccented"] / t["BM_PlainSubstringLoop"],
        t["BM_ScreenAnswer"] / t["BM_PlainSubstringLoop"], t["BM_ScreenAnswer"] / (1000.0 / 60.0));
    fs::remove(g_indexFile);
}
