// XMLTV parse throughput and memory, each figure beside a baseline measured
// in the same run on the same bytes:
//   parse (plain)  vs  a bare memchr scan for "<"   and  libxml2's reader with empty handlers
//   parse (gzip)   vs  decompressing the same file alone with zlib
// Usage: xmltv_bench [--channels N] [--days D] [--memory GIB]  (plus Google Benchmark flags)
#include "core/xmltv/xmltv_parse.h"
#include "xmltv_generator.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <libxml/xmlreader.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace velmora;

namespace {

struct Files
{
    std::string plain, packed;
    size_t bytes = 0;
};
Files g_files;

void writeGuides(int channels, int days)
{
    const fs::path dir = fs::temp_directory_path() / "velmora-xmltv-bench";
    fs::create_directories(dir);
    g_files.plain = (dir / "guide.xml").string();
    g_files.packed = (dir / "guide.xml.gz").string();
    std::string xml;
    bench::generateGuide({channels, days, 1'700'000'000, 1}, xml);
    g_files.bytes = xml.size();
    std::ofstream(g_files.plain, std::ios::binary) << xml;
    gzFile gz = gzopen(g_files.packed.c_str(), "wb6");
    gzwrite(gz, xml.data(), unsigned(xml.size()));
    gzclose(gz);
}

// The workloads, each over the whole file.
void memchrScan()
{
    std::vector<char> buffer(1 << 20);
    std::FILE* file = std::fopen(g_files.plain.c_str(), "rb");
    size_t count = 0, got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        const char* p = buffer.data();
        const char* end = p + got;
        while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p))))) {
            ++count;
            ++p;
        }
    }
    std::fclose(file);
    benchmark::DoNotOptimize(count);
}

void libxml2Read()
{
    xmlTextReaderPtr reader = xmlReaderForFile(g_files.plain.c_str(), nullptr, 0);
    int nodes = 0;
    while (xmlTextReaderRead(reader) == 1)
        ++nodes;
    xmlFreeTextReader(reader);
    benchmark::DoNotOptimize(nodes);
}

void parsePlain()
{
    auto guide = xmltv::parseXmltvFile(g_files.plain, 0);
    benchmark::DoNotOptimize(guide);
}

void gunzip()
{
    std::vector<char> buffer(1 << 20);
    gzFile gz = gzopen(g_files.packed.c_str(), "rb");
    gzbuffer(gz, 1 << 20);
    size_t total = 0;
    int got;
    while ((got = gzread(gz, buffer.data(), unsigned(buffer.size()))) > 0)
        total += size_t(got);
    gzclose(gz);
    benchmark::DoNotOptimize(total);
}

void parseGzip()
{
    auto guide = xmltv::parseXmltvFile(g_files.packed, 0);
    benchmark::DoNotOptimize(guide);
}

template <void (*Work)()> void BM_Work(benchmark::State& state)
{
    for (auto _ : state)
        Work();
    state.SetBytesProcessed(int64_t(state.iterations() * g_files.bytes));
}

BENCHMARK(BM_Work<memchrScan>)->Name("memchr scan")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Work<libxml2Read>)
    ->Name("libxml2 reader")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Work<parsePlain>)->Name("parse plain")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Work<gunzip>)->Name("gunzip alone")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Work<parseGzip>)->Name("parse gzip")->Unit(benchmark::kMillisecond)->UseRealTime();

double seconds(void (*work)())
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time of `work` over the time of `baseline`. These machines drift by a
// fifth in speed over a run: timing the two in alternation, round after
// round, and taking the median of the rounds' ratios keeps the drift out.
double ratio(void (*work)(), void (*baseline)(), int rounds)
{
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double base = seconds(baseline);
        ratios.push_back(seconds(work) / base);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// Peak memory of a child process that parses a guide of about `gib` GiB
// written in pieces, compared with the bytes of the rows it keeps.
void measureMemory(double gib)
{
    const fs::path file = fs::temp_directory_path() / "velmora-xmltv-bench" / "huge.xml";
    {
        std::ofstream out(file, std::ios::binary);
        std::string piece;
        bench::generateGuide({2000, 2, 1'700'000'000, 9}, piece);
        const std::string header = piece.substr(0, piece.find("  <programme"));
        const std::string body = piece.substr(header.size(), piece.rfind("</tv>") - header.size());
        out << header;
        const size_t target = size_t(gib * (1ull << 30));
        for (size_t written = header.size(); written < target; written += body.size())
            out << body; // the same programmes again: rows grow as with a real guide
        out << "</tv>\n";
    }
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        const auto guide = xmltv::parseXmltvFile(file.string(), 0);
        const size_t rowBytes = guide.bytes();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double result[2] = {double(rowBytes), double(usage.ru_maxrss) * 1024};
        (void)!write(pipeFd[1], result, sizeof result);
        _exit(0);
    }
    double result[2] = {0, 0};
    (void)!read(pipeFd[0], result, sizeof result);
    waitpid(child, nullptr, 0);
    std::printf("\nmemory: guide %.2f GiB, kept rows %.0f MiB, peak RSS %.0f MiB, "
                "peak / (rows + 64 MiB) = %.2f (goal <= 1.2)\n",
                double(fs::file_size(file)) / (1ull << 30), result[0] / (1 << 20),
                result[1] / (1 << 20), result[1] / (result[0] + 64.0 * (1 << 20)));
    fs::remove(file);
}

} // namespace

int main(int argc, char** argv)
{
    int channels = 3000, days = 3;
    double memoryGib = 0;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--channels") && i + 1 < argc)
            channels = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--days") && i + 1 < argc)
            days = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--memory") && i + 1 < argc)
            memoryGib = std::atof(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    writeGuides(channels, days);
    std::printf("guide: %d channels x %d days, %.1f MB plain\n", channels, days,
                double(g_files.bytes) / 1e6);
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nratios (median of rounds timed in alternation):\n");
    std::printf("  libxml2 reader / our parse  = %.2f  (goal >= 2)\n",
                ratio(libxml2Read, parsePlain, 5));
    std::printf("  our parse / memchr scan     = %.2f  (goal <= 5)\n",
                ratio(parsePlain, memchrScan, 15));
    std::printf("  gzip parse / gunzip alone   = %.2f  (goal <= 1.15)\n",
                ratio(parseGzip, gunzip, 15));
    if (memoryGib > 0)
        measureMemory(memoryGib);
    fs::remove(g_files.plain);
    fs::remove(g_files.packed);
}
