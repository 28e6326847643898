// Times the mail directory scan against the least any scan must do: for
// every entry of the directory, open it, read its first 512 bytes, close it,
// on the number of threads that does it fastest on this machine (the floor,
// its count found first by trying 1, 2, 4, ... up to the cores). Generates directories
// of 1,000, 10,000 and 100,000 messages and runs the two passes in random
// interleaving, so that both see the same warm page cache; then, on a
// directory of 10,000 messages of its own, the same with the files' cached
// pages dropped before every pass of either side (a cold start). Prints the
// ratio of the median wall-clock times per pass for each, with what was
// measured, and the peak resident memory.
//
// `--sweep` instead times the floor on 1 to all cores' threads and the
// header reads alone (ReadMessageRows) with the readers the letter reader
// chooses and with 1 to 64, warm and cold, on 10,000 messages.

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "floors_posix.h"
#include "generated_letters.h"
#include "mailstore/file_system.h"
#include "mailstore/letter_reader.h"
#include "mailstore/list_order.h"
#include "mailstore/mail_directory.h"
#include "mailstore/message_list.h"
#include "mailstore/message_scan.h"
#include "support/doubles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kColdSize = 10000;

fs::path& Root() {
    static fs::path root;
    return root;
}

fs::path DirectoryFor(int n) { return Root() / ("mail" + std::to_string(n)); }
fs::path ColdDirectory() { return Root() / "cold"; }

struct Sample {
    double wall;  // seconds of wall-clock time
    double cpu;   // seconds of processor time of all of the process's threads
};

// Pass times by side ("floor", "scan", "cold floor", "cold scan") and size.
std::map<std::string, std::map<int, std::vector<Sample>>>& Samples() {
    static std::map<std::string, std::map<int, std::vector<Sample>>> samples;
    return samples;
}

// The bytes the table of the rows of the last scan of each size holds.
std::map<int, std::size_t>& TableBytes() {
    static std::map<int, std::size_t> bytes;
    return bytes;
}

// The floor's thread count for each size (and the cold directory, as 0):
// the one with the least median time on this machine.
std::map<int, unsigned>& FloorThreads() {
    static std::map<int, unsigned> threads;
    return threads;
}

// The floor: list the directory, and open, read 512 bytes of and close every
// entry, on the best number of threads for the directory.
std::size_t FloorPass(const std::string& dir, unsigned threads) {
    return korvel::bench::RunFloor(korvel::bench::Floor::Header, dir, threads);
}

// The floor's best thread count for `dir`: the least median of a few passes.
unsigned BestFloorThreads(const std::string& dir, bool cold) {
    unsigned best = 1;
    double bestTime = 1e9;
    for (const unsigned threads : korvel::bench::FloorThreadCounts(korvel::UsableCores())) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            if (cold) korvel::bench::DropCachedPages(dir);
            const auto begin = Clock::now();
            FloorPass(dir, threads);
            times.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
        }
        std::sort(times.begin(), times.end());
        if (times[2] < bestTime) {
            bestTime = times[2];
            best = threads;
        }
    }
    return best;
}

// The scan into a fresh list, as the main window's list keeps it; the caller
// drops the list once the time is taken, so that only the scan is timed.
std::unique_ptr<korvel::test::TableMessageList> ScanPass(const std::string& dir) {
    auto list = std::make_unique<korvel::test::TableMessageList>();
    korvel::test::MemoryPathText path;
    korvel::MailDirectory md(path, *list, dir);
    path.SetText(dir);
    md.ScanMailDirectory();
    return list;
}

void RunPass(benchmark::State& state, bool scan, bool cold) {
    const int n = static_cast<int>(state.range(0));
    const std::string dir = (cold ? ColdDirectory() : DirectoryFor(n)).string();
    const std::string side = std::string(cold ? "cold " : "") + (scan ? "scan" : "floor");
    for (auto _ : state) {
        if (cold) korvel::bench::DropCachedPages(dir);  // not timed: the time is taken by hand
        std::unique_ptr<korvel::test::TableMessageList> rows;
        const auto begin = Clock::now();
        const double cpuBegin = korvel::ProcessCpuSeconds();
        if (scan) {
            rows = ScanPass(dir);
        } else {
            benchmark::DoNotOptimize(FloorPass(dir, FloorThreads()[cold ? 0 : n]));
        }
        const double cpu = korvel::ProcessCpuSeconds() - cpuBegin;
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(wall);
        Samples()[side][n].push_back({wall, cpu});
        if (rows && rows->rows.Size() != static_cast<std::size_t>(n)) {
            state.SkipWithError("the scan missed messages");
        }
        if (rows) TableBytes()[n] = rows->rows.ByteSize();
    }
    const double done = static_cast<double>(n) * static_cast<double>(state.iterations());
    state.counters["files/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
}

void BM_Floor(benchmark::State& state) { RunPass(state, false, false); }
void BM_Scan(benchmark::State& state) { RunPass(state, true, false); }
void BM_ColdFloor(benchmark::State& state) { RunPass(state, false, true); }
void BM_ColdScan(benchmark::State& state) { RunPass(state, true, true); }

int Repetitions(int n) { return n >= 100000 ? 7 : n >= 10000 ? 15 : 41; }

void Register() {
    const auto setUp = [](benchmark::internal::Benchmark* b, int n, int repetitions) {
        b->Arg(n)
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    for (int n : kSizes) {
        setUp(benchmark::RegisterBenchmark("floor", BM_Floor), n, Repetitions(n));
        setUp(benchmark::RegisterBenchmark("scan", BM_Scan), n, Repetitions(n));
    }
    setUp(benchmark::RegisterBenchmark("cold_floor", BM_ColdFloor), kColdSize, 7);
    setUp(benchmark::RegisterBenchmark("cold_scan", BM_ColdScan), kColdSize, 7);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double Median(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(s.*field);
    return Median(v);
}

void PrintRatio(const char* prefix, int n, const std::vector<Sample>& scan,
                const std::vector<Sample>& floor, unsigned floorThreads, const std::string& cache) {
    if (floor.empty() || scan.empty()) return;
    const double scanWall = Median(scan, &Sample::wall);
    const double floorWall = Median(floor, &Sample::wall);
    std::printf("%sscan/floor N=%d: %.2f\n", prefix, n, scanWall / floorWall);
    std::printf(
        "  (median wall-clock per pass: scan %.1f ms with %u reader threads at first, up to %u, "
        "floor %.1f ms on %u threads, its best of 1 to %u; processor time of all threads: scan "
        "%.1f ms, floor %.1f ms; %zu passes each; %s; "
        "the rows take %.1f MiB)\n",
        scanWall * 1e3,
        korvel::PlanReaderThreads(static_cast<std::size_t>(n), korvel::UsableCores(),
                                  korvel::StartingReadersCap())
            .start,
        korvel::PlanReaderThreads(static_cast<std::size_t>(n), korvel::UsableCores(),
                                  korvel::StartingReadersCap())
            .most,
        floorWall * 1e3, floorThreads, korvel::UsableCores(), Median(scan, &Sample::cpu) * 1e3,
        Median(floor, &Sample::cpu) * 1e3, std::min(scan.size(), floor.size()), cache.c_str(),
        static_cast<double>(TableBytes()[n]) / (1 << 20));
}

// Wall-clock seconds of reading the headers of `dir` with `readers` threads.
double TimeReaders(const std::string& dir, unsigned readers, bool cold) {
    if (cold) korvel::bench::DropCachedPages(dir);
    const korvel::NumberOrder order;
    const auto begin = Clock::now();
    const korvel::ScannedRows rows =
        korvel::ReadMessageRows(korvel::DirectoryHandle::Open(dir), order, readers);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (rows.rows.Size() != static_cast<std::size_t>(kColdSize))
        throw std::runtime_error("the scan missed messages");
    return seconds;
}

double TimeFloor(const std::string& dir, unsigned threads, bool cold) {
    if (cold) korvel::bench::DropCachedPages(dir);
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(FloorPass(dir, threads));
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

void Sweep() {
    const std::string dir = ColdDirectory().string();
    const auto median = [](int passes, auto pass) {
        std::vector<double> v;
        for (int i = 0; i < passes; ++i) v.push_back(pass());
        return Median(v) * 1e3;
    };
    std::printf("header reads of %d messages, median wall-clock per pass (ms):\n", kColdSize);
    for (unsigned threads : korvel::bench::FloorThreadCounts(korvel::UsableCores())) {
        std::printf("  floor (512 bytes) on %2u threads: warm %.1f, cold %.1f\n", threads,
                    median(15, [&] { return TimeFloor(dir, threads, false); }),
                    median(5, [&] { return TimeFloor(dir, threads, true); }));
    }
    std::printf("  scan, chosen readers: warm %.1f, cold %.1f\n",
                median(15, [&] { return TimeReaders(dir, 0, false); }),
                median(5, [&] { return TimeReaders(dir, 0, true); }));
    for (unsigned readers : {1u, 2u, 4u, 8u, 12u, 16u, 24u, 32u, 64u}) {
        std::printf("  %2u readers: warm %.1f, cold %.1f\n", readers,
                    median(15, [&] { return TimeReaders(dir, readers, false); }),
                    median(5, [&] { return TimeReaders(dir, readers, true); }));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults first, so that flags given on the command line win.
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(interleave.data());
    args.push_back(aggregates.data());
    bool sweep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sweep") == 0) {
            sweep = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    char pattern[] = "/tmp/korvel-bench-XXXXXX";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        Root() = fs::path(tmp);
    }
    Root() =
        (Root().empty() ? fs::path(::mkdtemp(pattern))
                        : fs::path(::mkdtemp((Root() / "korvel-bench-XXXXXX").string().data())));
    std::fprintf(stderr, "Generating message directories in %s ...\n", Root().c_str());
    if (!sweep) {
        for (int n : kSizes) {
            korvel::bench::GenerateLetters(DirectoryFor(n), n);
            FloorPass(DirectoryFor(n).string(), 1);  // warm the cache for both passes
            ScanPass(DirectoryFor(n).string());
            FloorThreads()[n] = BestFloorThreads(DirectoryFor(n).string(), false);
        }
    }
    korvel::bench::GenerateLetters(ColdDirectory(), kColdSize);
    // Pages not yet written back cannot be dropped.
    const int rootFd = ::open(Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd >= 0) {
        (void)::syncfs(rootFd);
        ::close(rootFd);
    }
    korvel::bench::DropCachedPages(ColdDirectory().string());
    const double stillCached = korvel::bench::CachedShare(ColdDirectory().string());
    if (!sweep) FloorThreads()[0] = BestFloorThreads(ColdDirectory().string(), true);

    if (sweep) {
        Sweep();
    } else {
        Samples().clear();
        Register();
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();

    std::error_code ignored;
    fs::remove_all(Root(), ignored);
    if (sweep) return 0;

    for (int n : kSizes)
        PrintRatio("", n, Samples()["scan"][n], Samples()["floor"][n], FloorThreads()[n],
                   "warm page cache");
    char cold[160];
    std::snprintf(cold, sizeof cold,
                  "the files' pages dropped before every pass, %.1f %% of them still cached "
                  "after a drop",
                  stillCached * 100);
    PrintRatio("cold ", kColdSize, Samples()["cold scan"][kColdSize],
               Samples()["cold floor"][kColdSize], FloorThreads()[0], cold);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
