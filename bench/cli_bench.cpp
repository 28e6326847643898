// Times korvel-cli as whole processes on a mail directory of 100,000
// letters, each against the floor the same work cannot go below, done by one
// thread in this process:
// - list against the scan's floor: list the directory; open, read 512 bytes
//   of and close every letter;
// - search against reading every letter whole;
// - export --maildir against reading every letter whole and writing one file
//   per letter into a fresh folder.
// The command and its floor run in turn, so both see a warm page cache; each
// ratio is of the medians of the wall-clock times. Then the peak resident
// memory of each command's process. `TMPDIR` chooses where the letters go;
// everything is removed at the end.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLetters = 100000;
constexpr int kPasses = 5;

const char* const kSenders[] = {"Aldric Thornwood",     "Ysolde Marrow", "Brother Fennick",
                                "S\xE9verine d'Aubrac", "Harbour Watch", "Quartermaster Brede"};
const char* const kSubjects[] = {"Welcome to the Ember Coast", "Caf\xE9 au lait", "Storm warning",
                                 "Your order: rope, tar, two oars",
                                 "A very long subject line about the drowned chapel and its bell"};

void Generate(const fs::path& dir) {
    fs::create_directories(dir);
    char name[32];
    for (int i = 0; i < kLetters; ++i) {
        std::snprintf(name, sizeof name, "%04d.msg", i + 1);
        std::ofstream out(dir / name, std::ios::binary);
        out << "From: " << kSenders[i % 6] << "\r\nTo: Ysolde Marrow\r\n"
            << "Subject: " << kSubjects[i % 5] << "\r\nDate: Mon Dec " << (10 + i % 18)
            << ", 2026 05:" << (10 + i % 50) << "\r\n"
            << std::string(60, '-') << "\r\n";
        for (int line = 0; line < 4 + i % 7; ++line)
            out << "The tide will be low again in nine days; until then tell nobody.\r\n";
        if (i % 100 == 0) out << "Meet me at the guild vault.\r\n";
        if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
    }
}

// Calls `use` with a descriptor of every letter of `dir`, then closes it.
template <typename Use>
void ForEachLetter(const std::string& dir, Use use) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) throw std::runtime_error("cannot list " + dir);
    while (const dirent* entry = ::readdir(d)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = ::openat(::dirfd(d), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        use(fd, entry->d_name);
        ::close(fd);
    }
    ::closedir(d);
}

std::size_t ReadAll(int fd, std::vector<char>& buffer) {
    std::size_t total = 0;
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) return total;
        total += static_cast<std::size_t>(n);
    }
}

void ListFloor(const std::string& dir) {
    char buffer[512];
    ForEachLetter(dir, [&](int fd, const char*) { (void)!::read(fd, buffer, sizeof buffer); });
}

void ReadFloor(const std::string& dir) {
    std::vector<char> buffer(64 * 1024);
    ForEachLetter(dir, [&](int fd, const char*) { ReadAll(fd, buffer); });
}

void ReadWriteFloor(const std::string& dir, const std::string& out) {
    fs::create_directories(out);
    const int outFd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<char> buffer(64 * 1024);
    ForEachLetter(dir, [&](int fd, const char* name) {
        const auto n = static_cast<std::size_t>(::read(fd, buffer.data(), buffer.size()));
        const int w = ::openat(outFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        (void)!::write(w, buffer.data(), n);
        ::close(w);
    });
    ::close(outFd);
}

struct Run {
    double seconds;
    long peakKiB;
};

// Runs korvel-cli with `arguments`, its output thrown away.
Run Command(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(KORVEL_CLI)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto begin = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, KORVEL_CLI, &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start korvel-cli");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("korvel-cli " + arguments.front() + " failed");
    return {seconds, usage.ru_maxrss};
}

double Time(const std::function<void()>& work) {
    const auto begin = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the command and its floor in turn; `after` cleans up after either.
void Compare(const char* label, const std::function<Run()>& command,
             const std::function<void()>& floor, const std::function<void()>& after) {
    std::vector<double> commandTimes;
    std::vector<double> floorTimes;
    long peak = 0;
    command();  // warm-up: the program's own pages and the letters' in the cache
    after();
    for (int pass = 0; pass < kPasses; ++pass) {
        const Run run = command();
        after();
        commandTimes.push_back(run.seconds);
        peak = std::max(peak, run.peakKiB);
        floorTimes.push_back(Time(floor));
        after();
    }
    const double c = Median(commandTimes);
    const double f = Median(floorTimes);
    std::printf("%s/floor N=%d: %.2f\n", label, kLetters, c / f);
    std::printf("  median %s %.0f ms, floor %.0f ms; peak resident memory %.1f MiB\n", label,
                c * 1000, f * 1000, static_cast<double>(peak) / 1024);
    std::fflush(stdout);
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvel-cli-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path root = pattern;
    const std::string mail = (root / "mail").string();
    const std::string out = (root / "out").string();
    try {
        Generate(mail);
        const auto clean = [&] { fs::remove_all(out); };
        Compare(
            "list",
            [&] {
                return Command({"--dir", mail, "list"});
            },
            [&] { ListFloor(mail); }, [] {});
        Compare(
            "search",
            [&] {
                return Command({"--dir", mail, "search", "vault"});
            },
            [&] { ReadFloor(mail); }, [] {});
        Compare(
            "export-maildir",
            [&] {
                return Command({"--dir", mail, "export", "--maildir", out});
            },
            [&] { ReadWriteFloor(mail, out); }, clean);
        Compare(
            "export-mbox",
            [&] {
                return Command({"--dir", mail, "export", "--mbox", out + ".mbox", "--force"});
            },
            [&] { ReadFloor(mail); }, [] {});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    return 0;
}
