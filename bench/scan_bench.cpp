// Times the mail directory scan against the least any scan must do: for
// every entry of the directory, open it, read its first 512 bytes, close it.
// Generates directories of 1,000, 10,000 and 100,000 messages, runs the two
// passes in random interleaving (both see the same warm page cache), then
// prints the ratio of the median times per size and the peak resident memory.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "mailstore/message_list.h"
#include "support/doubles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {1000, 10000, 100000};

fs::path& Root() {
    static fs::path root;
    return root;
}

fs::path DirectoryFor(int n) { return Root() / ("mail" + std::to_string(n)); }

struct Sample {
    double cpu;   // seconds of this thread's processor time
    double wall;  // seconds of wall-clock time
};

// Pass times, by size, for each of the two passes.
std::map<int, std::vector<Sample>>& Samples(bool scan) {
    static std::map<int, std::vector<Sample>> floor, scanned;
    return scan ? scanned : floor;
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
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

// The scan into a fresh list; the caller drops the list once the time is
// taken, so that only the scan is timed.
std::unique_ptr<korvel::test::TableMessageList> ScanPass(const std::string& dir) {
    auto list = std::make_unique<korvel::test::TableMessageList>();
    korvel::test::MemoryPathText path;
    korvel::MailDirectory md(path, *list);
    path.SetText(dir);
    md.ScanMailDirectory();
    return list;
}

void RunPass(benchmark::State& state, bool scan) {
    const int n = static_cast<int>(state.range(0));
    const std::string dir = DirectoryFor(n).string();
    for (auto _ : state) {
        std::unique_ptr<korvel::test::TableMessageList> rows;
        const auto begin = Clock::now();
        const double cpuBegin = ThreadCpuSeconds();
        if (scan) {
            rows = ScanPass(dir);
        } else {
            benchmark::DoNotOptimize(FloorPass(dir));
        }
        const double cpu = ThreadCpuSeconds() - cpuBegin;
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(wall);
        Samples(scan)[n].push_back({cpu, wall});
        if (rows && rows->rows.Size() != static_cast<std::size_t>(n)) {
            state.SkipWithError("the scan missed messages");
        }
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

void BM_Floor(benchmark::State& state) { RunPass(state, false); }
void BM_Scan(benchmark::State& state) { RunPass(state, true); }

void Register() {
    for (int n : kSizes) {
        const int repetitions = n >= 100000 ? 7 : n >= 10000 ? 15 : 41;
        for (auto* b : {benchmark::RegisterBenchmark("floor", BM_Floor),
                        benchmark::RegisterBenchmark("scan", BM_Scan)}) {
            b->Arg(n)
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

double Median(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(s.*field);
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults first, so that flags given on the command line win.
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(interleave.data());
    args.push_back(aggregates.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    const std::string start = korvel::CurrentDirectory();
    char pattern[] = "/tmp/korvel-bench-XXXXXX";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        Root() = fs::path(tmp);
    }
    Root() =
        (Root().empty() ? fs::path(::mkdtemp(pattern))
                        : fs::path(::mkdtemp((Root() / "korvel-bench-XXXXXX").string().data())));
    std::fprintf(stderr, "Generating message directories in %s ...\n", Root().c_str());
    for (int n : kSizes) {
        Generate(DirectoryFor(n), n);
        FloorPass(DirectoryFor(n).string());  // warm the cache for both passes
        ScanPass(DirectoryFor(n).string());
    }
    Samples(false).clear();
    Samples(true).clear();

    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    korvel::ChangeDirectory(start);
    std::error_code ignored;
    fs::remove_all(Root(), ignored);

    for (int n : kSizes) {
        const auto& floor = Samples(false)[n];
        const auto& scan = Samples(true)[n];
        if (floor.empty() || scan.empty()) continue;
        std::printf("scan/floor N=%d: %.2f\n", n,
                    Median(scan, &Sample::cpu) / Median(floor, &Sample::cpu));
    }
    std::printf("(ratios of the median processor time per pass; wall-clock:");
    for (int n : kSizes) {
        const auto& floor = Samples(false)[n];
        const auto& scan = Samples(true)[n];
        if (floor.empty() || scan.empty()) continue;
        std::printf(" N=%d %.2f", n, Median(scan, &Sample::wall) / Median(floor, &Sample::wall));
    }
    std::printf(")\n");
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
