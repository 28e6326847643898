// Times the mail directory scan against the least any scan must do: for
// every entry of the directory, open it, read its first 512 bytes, close it,
// one entry after the other on one thread (the floor). Generates directories
// of 1,000, 10,000 and 100,000 messages and runs the two passes in random
// interleaving, so that both see the same warm page cache; then, on a
// directory of 10,000 messages of its own, the same with the files' cached
// pages dropped before every pass of either side (a cold start). Prints the
// ratio of the median wall-clock times per pass for each, with what was
// measured, and the peak resident memory.
//
// `--sweep` instead times the header reads alone (ReadMessageRows) with 1 to
// 64 reader threads, warm and cold, on 10,000 messages, and prints a table.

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

#include "mailstore/file_system.h"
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

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const char* const kSenders[] = {"Aldric Thornwood", "Ysolde Marrow",        "Brother Fennick",
                                "Harbour Watch",    "S\xe9verine d'Aubrac", "Quartermaster Brede"};
const char* const kSubjects[] = {"Grain for the winter", "Re: the lanterns of the abbey",
                                 "Storm warning", "Your order: rope, tar, two oars",
                                 "A very long subject line about the drowned chapel and its bell"};

void Generate(const fs::path& dir, int n) {
    fs::create_directories(dir);
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "%06d.msg", i + 1);
        std::ofstream out(dir / name, std::ios::binary);
        out << "From: " << kSenders[i % 6] << "\r\nTo: Ysolde Marrow, Aldric Thornwood\r\n"
            << "Subject: " << kSubjects[i % 5] << "\r\nDate: Mon Dec " << (10 + i % 18)
            << ", 2026 05:" << (10 + i % 50) << "\r\n"
            << std::string(60, '-') << "\r\n";
        for (int line = 0; line < 4 + i % 7; ++line) {
            out << "The tide will be low again in nine days; until then tell nobody.\r\n";
        }
        if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
    }
}

// Calls `visit` with a descriptor of every file of `dir`.
template <typename Visit>
void ForEachFile(const std::string& dir, Visit visit) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) throw std::runtime_error("cannot list " + dir);
    while (const dirent* entry = ::readdir(d)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = ::openat(::dirfd(d), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        visit(fd);
        ::close(fd);
    }
    ::closedir(d);
}

// Drops the cached pages of the files of `dir`: what the next read of them
// must fetch from the disk again. Needs no privileges, but drops only the
// files' own pages, and no page that is not yet written back.
void DropCachedPages(const std::string& dir) {
    ForEachFile(dir, [](int fd) { (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); });
}

// The share of the pages of the files of `dir` that are in the page cache.
double CachedShare(const std::string& dir) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t pages = 0;
    std::size_t cached = 0;
    ForEachFile(dir, [&](int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_size == 0) return;
        const auto size = static_cast<std::size_t>(info.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) return;
        std::vector<unsigned char> resident((size + page - 1) / page);
        if (::mincore(map, size, resident.data()) == 0) {
            pages += resident.size();
            for (unsigned char r : resident) cached += r & 1;
        }
        ::munmap(map, size);
    });
    return pages == 0 ? 0.0 : static_cast<double>(cached) / static_cast<double>(pages);
}

// The floor: list the directory, and open, read 512 bytes of and close every
// entry.
std::size_t FloorPass(const std::string& dir) {
    std::size_t bytes = 0;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) throw std::runtime_error("cannot list " + dir);
    char buffer[512];
    while (const dirent* entry = ::readdir(d)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = ::openat(::dirfd(d), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) bytes += static_cast<std::size_t>(n);
        ::close(fd);
    }
    ::closedir(d);
    return bytes;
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
        if (cold) DropCachedPages(dir);  // not timed: the time is taken by hand
        std::unique_ptr<korvel::test::TableMessageList> rows;
        const auto begin = Clock::now();
        const double cpuBegin = ProcessCpuSeconds();
        if (scan) {
            rows = ScanPass(dir);
        } else {
            benchmark::DoNotOptimize(FloorPass(dir));
        }
        const double cpu = ProcessCpuSeconds() - cpuBegin;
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
                const std::vector<Sample>& floor, const std::string& cache) {
    if (floor.empty() || scan.empty()) return;
    const double scanWall = Median(scan, &Sample::wall);
    const double floorWall = Median(floor, &Sample::wall);
    std::printf("%sscan/floor N=%d: %.2f\n", prefix, n, scanWall / floorWall);
    std::printf(
        "  (median wall-clock per pass: scan %.1f ms with %u reader threads, floor %.1f ms on "
        "one; processor time of all threads: scan %.1f ms, floor %.1f ms; %zu passes each; %s; "
        "the rows take %.1f MiB)\n",
        scanWall * 1e3, korvel::PlanReaderThreads(static_cast<std::size_t>(n), korvel::UsableCores()).start, floorWall * 1e3,
        Median(scan, &Sample::cpu) * 1e3, Median(floor, &Sample::cpu) * 1e3,
        std::min(scan.size(), floor.size()), cache.c_str(),
        static_cast<double>(TableBytes()[n]) / (1 << 20));
}

// Wall-clock seconds of reading the headers of `dir` with `readers` threads.
double TimeReaders(const std::string& dir, unsigned readers, bool cold) {
    if (cold) DropCachedPages(dir);
    const korvel::NumberOrder order;
    const auto begin = Clock::now();
    const korvel::ScannedRows rows =
        korvel::ReadMessageRows(korvel::DirectoryHandle::Open(dir), order, readers);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (rows.rows.Size() != static_cast<std::size_t>(kColdSize))
        throw std::runtime_error("the scan missed messages");
    return seconds;
}

double TimeFloor(const std::string& dir, bool cold) {
    if (cold) DropCachedPages(dir);
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(FloorPass(dir));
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
    std::printf("  floor (one thread, 512 bytes): warm %.1f, cold %.1f\n",
                median(15, [&] { return TimeFloor(dir, false); }),
                median(5, [&] { return TimeFloor(dir, true); }));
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
            Generate(DirectoryFor(n), n);
            FloorPass(DirectoryFor(n).string());  // warm the cache for both passes
            ScanPass(DirectoryFor(n).string());
        }
    }
    Generate(ColdDirectory(), kColdSize);
    // Pages not yet written back cannot be dropped.
    const int rootFd = ::open(Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd >= 0) {
        (void)::syncfs(rootFd);
        ::close(rootFd);
    }
    DropCachedPages(ColdDirectory().string());
    const double stillCached = CachedShare(ColdDirectory().string());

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
        PrintRatio("", n, Samples()["scan"][n], Samples()["floor"][n], "warm page cache");
    char cold[160];
    std::snprintf(cold, sizeof cold,
                  "the files' pages dropped before every pass, %.1f %% of them still cached "
                  "after a drop",
                  stillCached * 100);
    PrintRatio("cold ", kColdSize, Samples()["cold scan"][kColdSize],
               Samples()["cold floor"][kColdSize], cold);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
