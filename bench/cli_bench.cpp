// Times korvel-cli as whole processes on a mail directory of 100,000
// letters, each command paired with the floor the same work cannot go
// below, a plain loop run as a process of its own (this program started
// again) on the number of threads that serves it best on this machine:
// - list against open, read 512 bytes, close every letter;
// - search against reading every letter whole, and against `rg -il` where
//   ripgrep is installed;
// - export --maildir against the whole read plus one file written to tmp/
//   and renamed into cur/ per letter;
// - export --mbox against the whole read plus one appended file;
// - archive --mbox into an empty archive against the same and export
//   --mbox, and archive again with nothing to add against the whole read
//   and search;
// - list of 10,000 letters whose cached pages are dropped before every run
//   of either side (cold) against the cold floor.
// Each floor is first tried with 1, 2, 4, ... threads up to the cores this
// program may use (`taskset` counts); then the command and the floor at its
// best count run in turn, so both see the same machine. Each ratio is of the
// medians of the wall-clock times; below it the medians, the processor times
// and each side's peak resident memory. `TMPDIR` chooses where the letters
// go; everything is removed at the end. Labels given as arguments (list,
// search, export-maildir, export-mbox, archive-empty, archive-again, cold)
// run those alone (a label's start is enough: "archive", "export").
// KORVEL_BENCH_CLI names another korvel-cli to time instead of this build's.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "floors_posix.h"
#include "generated_letters.h"
#include "mailstore/letter_reader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using korvel::bench::Floor;

constexpr int kLetters = 100000;
constexpr int kColdLetters = 10000;
constexpr int kPasses = 7;
constexpr int kTries = 3;
constexpr double kMemoryBound = 32;  // MiB
constexpr const char* kPlanted = "guild vault";
constexpr const char* kNeedle = "vault";

struct Run {
    double seconds = 0;
    double cpu = 0;  // user and system seconds
    double peakMiB = 0;
};

std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

// Runs `argv` (the program first, found in PATH) with its output thrown away.
Run Process(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto begin = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + arguments.front());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments.front() + " " + arguments.at(1) + " failed");
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
    return run;
}

// The korvel-cli timed: this build's, or the one KORVEL_BENCH_CLI names (an
// older build, to compare before and after on the same letters).
std::vector<std::string> Korvel(std::vector<std::string> arguments) {
    const char* other = std::getenv("KORVEL_BENCH_CLI");
    arguments.insert(arguments.begin(), other != nullptr && *other != '\0' ? other : KORVEL_CLI);
    return arguments;
}

std::vector<std::string> FloorCommand(Floor floor, const std::string& dir, unsigned threads,
                                      const std::string& out) {
    return {Self(), "--floor", std::to_string(static_cast<int>(floor)), std::to_string(threads),
            dir,    out};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Side {
    std::vector<double> wall;
    std::vector<double> cpu;
    double peak = 0;
    void Add(const Run& run) {
        wall.push_back(run.seconds);
        cpu.push_back(run.cpu);
        peak = std::max(peak, run.peakMiB);
    }
};

unsigned Cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// The floor's thread count with the least median wall-clock time here.
unsigned BestThreads(Floor floor, const std::string& dir, const std::string& out,
                     const std::function<void()>& before) {
    unsigned best = 1;
    double bestTime = 1e9;
    for (const unsigned threads : korvel::bench::FloorThreadCounts(Cores())) {
        std::vector<double> times;
        for (int i = 0; i < kTries; ++i) {
            before();
            times.push_back(Process(FloorCommand(floor, dir, threads, out)).seconds);
        }
        if (Median(times) < bestTime) {
            bestTime = Median(times);
            best = threads;
        }
    }
    return best;
}

void PrintSide(const char* label, const Side& side) {
    std::printf("  %s: median %.0f ms, processor time %.0f ms, peak resident memory %.1f MiB%s\n",
                label, Median(side.wall) * 1e3, Median(side.cpu) * 1e3, side.peak,
                side.peak > kMemoryBound ? " (over 32 MiB)" : "");
}

// The labels to run, as given on the command line; all when none are.
std::vector<std::string>& Chosen() {
    static std::vector<std::string> chosen;
    return chosen;
}

bool IsChosen(const std::string& label) {
    if (Chosen().empty()) return true;
    for (const std::string& c : Chosen())
        if (label.starts_with(c)) return true;
    return false;
}

// Runs the command, its floor at its best thread count and, if given, a
// peer (named `peerName`, else by its program), in turn; `before` runs
// before every run of any.
void Compare(
    const char* label, int letters, const std::vector<std::string>& command, Floor floor,
    const std::string& dir, const std::string& out, const std::vector<std::string>& peer = {},
    const std::function<void()>& before = [] {}, const char* peerName = nullptr) {
    if (!IsChosen(label)) return;
    const unsigned threads = BestThreads(floor, dir, out, before);
    const std::vector<std::string> floorCommand = FloorCommand(floor, dir, threads, out);
    Side korvel;
    Side floorSide;
    Side peerSide;
    before();
    Process(command);  // warm-up: the program's own pages cached
    for (int pass = 0; pass < kPasses; ++pass) {
        before();
        korvel.Add(Process(command));
        before();
        floorSide.Add(Process(floorCommand));
        if (!peer.empty()) {
            before();
            peerSide.Add(Process(peer));
        }
    }
    const korvel::ReaderThreadPlan plan = korvel::PlanReaderThreads(
        static_cast<std::size_t>(letters), korvel::UsableCores(), korvel::StartingReadersCap());
    std::printf(
        "%s/floor N=%d: %.2f (floor: %s on %u threads, the best of 1 to %u; korvel-cli: "
        "%u readers, up to %u while they wait on the disk)\n",
        label, letters, Median(korvel.wall) / Median(floorSide.wall),
        korvel::bench::FloorName(floor), threads, Cores(), plan.start, plan.most);
    const char* peerLabel = peerName != nullptr || peer.empty() ? peerName : peer.front().c_str();
    if (!peer.empty())
        std::printf("%s/%s N=%d: %.2f\n", label, peerLabel, letters,
                    Median(korvel.wall) / Median(peerSide.wall));
    PrintSide("korvel-cli", korvel);
    PrintSide("floor", floorSide);
    if (!peer.empty()) PrintSide(peerLabel, peerSide);
    std::fflush(stdout);
}

bool Installed(const char* program) {
    try {
        Process({program, "--version"});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--floor") == 0) {
        korvel::bench::RunFloor(static_cast<Floor>(std::atoi(argv[2])), argv[4],
                                static_cast<unsigned>(std::atoi(argv[3])), argv[5]);
        return 0;
    }
    for (int i = 1; i < argc; ++i) Chosen().emplace_back(argv[i]);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvel-cli-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path root = pattern;
    const std::string mail = (root / "mail").string();
    const std::string cold = (root / "cold").string();
    const std::string out = (root / "out").string();
    const std::string floorOut = (root / "floor-out").string();
    try {
        std::fprintf(stderr, "Generating %d letters in %s ...\n", kLetters, root.c_str());
        korvel::bench::GenerateLetters(mail, kLetters, kPlanted);
        korvel::bench::GenerateLetters(cold, kColdLetters);
        ::sync();  // pages not yet written back cannot be dropped
        std::printf("on %u cores\n", Cores());
        Compare("list", kLetters, Korvel({"--dir", mail, "list"}), Floor::Header, mail, floorOut);
        std::vector<std::string> rg;
        if (Installed("rg")) rg = {"rg", "-il", kNeedle, mail};
        Compare("search", kLetters, Korvel({"--dir", mail, "search", kNeedle}), Floor::Whole, mail,
                floorOut, rg);
        const auto clean = [&] {
            fs::remove_all(out);
            fs::remove_all(floorOut);
        };
        Compare("export-maildir", kLetters, Korvel({"--dir", mail, "export", "--maildir", out}),
                Floor::WholeFiles, mail, floorOut, {}, clean);
        Compare("export-mbox", kLetters,
                Korvel({"--dir", mail, "export", "--mbox", out + ".mbox", "--force"}),
                Floor::WholeAppend, mail, floorOut, {}, clean);
        // archive --mbox into an empty archive, against the floor and export
        // --mbox; then again with nothing to add (the first, warm-up, run
        // fills the archive), against the whole read and search.
        const std::string archived = (root / "archived").string();
        Compare(
            "archive-empty", kLetters,
            Korvel({"--dir", mail, "archive", "--mbox", archived + "/letters.mbox"}),
            Floor::WholeAppend, mail, floorOut,
            Korvel({"--dir", mail, "export", "--mbox", out + ".mbox", "--force"}),
            [&] {
                clean();
                fs::remove_all(archived);
                fs::create_directory(archived);
            },
            "export --mbox");
        fs::remove_all(archived);
        fs::create_directory(archived);
        Compare("archive-again", kLetters,
                Korvel({"--dir", mail, "archive", "--mbox", archived + "/letters.mbox"}),
                Floor::Whole, mail, floorOut, Korvel({"--dir", mail, "search", kNeedle}), clean,
                "search");
        Compare("cold list", kColdLetters, Korvel({"--dir", cold, "list"}), Floor::Header, cold,
                floorOut, {}, [&] { korvel::bench::DropCachedPages(cold); });
        if (IsChosen("cold")) {
            korvel::bench::DropCachedPages(cold);
            std::printf("  (after a drop %.1f %% of the cold letters' pages were still cached)\n",
                        100 * korvel::bench::CachedShare(cold));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    return 0;
}
