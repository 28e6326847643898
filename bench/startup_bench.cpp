// Times Korvel's start-up up to the main window shown: with a settings file
// naming a directory of 10,000 messages, with one naming an empty directory,
// and the mail directory scan of the 10,000 alone. Prints the start-up time
// that the messages add divided by the scan's own time (medians), then the
// peak resident memory of the program started on 100,000 messages minus the
// same started on an empty directory.
//
// The start-up runs in this process, through the same code as the program
// (PrepareApplication, KorvelWindows) on Qt's offscreen platform; what a
// process start costs is the same for both settings files and cancels out of
// the difference. The memory figures come from child processes of this
// benchmark that start the windows and end once the main window is painted.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "printing/print_submission.h"
#include "startup_support.h"
#include "support/doubles.h"
#include "ui/main_window.h"
#include "ui/print_dialog.h"
#include "ui/startup.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTimedMessages = 10000;
constexpr int kMemoryMessages = 100000;
constexpr char kChildFlag[] = "--start-in";

using korvel::bench::AbortingReporter;
using korvel::bench::GenerateMessages;
using korvel::bench::StartDirectoryFor;

// Starts the program's windows in `start` and returns once the main window
// is on screen and painted.
std::unique_ptr<korvel::KorvelWindows> StartWindows(const fs::path& start,
                                                    korvel::ErrorReporter& reporter) {
    static korvel::SystemPrintDialogRunner printDialog;                   // never shown here
    static const auto printSubmitter = korvel::PlatformPrintSubmitter();  // never used here
    auto windows = std::make_unique<korvel::KorvelWindows>(
        korvel::WindowsSetUp{.reporter = reporter,
                             .startDirectory = start.string(),
                             .winePrefix = {},
                             .printDialog = printDialog,
                             .printSubmitter = *printSubmitter});
    const auto mainWindow = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("Form1")) return window->windowHandle();
        return static_cast<QWindow*>(nullptr);
    };
    QWindow* window = mainWindow();
    while (window == nullptr || !window->isExposed()) {
        QCoreApplication::processEvents();
        window = mainWindow();
    }
    QCoreApplication::processEvents();  // the first paint
    return windows;
}

struct Fixture {
    fs::path root, full, empty, scanDir;
};

Fixture& Setup() {
    static Fixture fixture;
    return fixture;
}

std::map<std::string, std::vector<double>>& Samples() {
    static std::map<std::string, std::vector<double>> samples;
    return samples;
}

void TimeStartup(benchmark::State& state, const fs::path& start, const char* name) {
    AbortingReporter reporter;
    for (auto _ : state) {
        const auto begin = Clock::now();
        auto windows = StartWindows(start, reporter);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        Samples()[name].push_back(seconds);
        windows.reset();
        QCoreApplication::processEvents();
    }
}

void BM_StartupMessages(benchmark::State& state) { TimeStartup(state, Setup().full, "messages"); }
void BM_StartupEmpty(benchmark::State& state) { TimeStartup(state, Setup().empty, "empty"); }

void BM_Scan(benchmark::State& state) {
    korvel::test::MemoryPathText path;
    korvel::test::TableMessageList list;
    korvel::MailDirectory directory(path, list, Setup().root.string());
    for (auto _ : state) {
        path.text = Setup().scanDir.string();
        const auto begin = Clock::now();
        directory.ScanMailDirectory();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        Samples()["scan"].push_back(seconds);
        if (list.rows.Size() != static_cast<std::size_t>(kTimedMessages))
            state.SkipWithError("short scan");
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Starts a child process of this benchmark on `start` and returns its peak
// resident memory in KiB.
long ChildPeakKiB(std::string self, const fs::path& start) {
    std::string flag = kChildFlag, dir = start.string();
    char* args[] = {self.data(), flag.data(), dir.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, args, environ) != 0)
        throw std::runtime_error("cannot start " + self);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the start-up child failed");
    return usage.ru_maxrss;
}

int RunChild(int argc, char** argv, const char* start) {
    QApplication app(argc, argv);
    korvel::PrepareApplication();
    AbortingReporter reporter;
    auto windows = StartWindows(start, reporter);
    return 0;
}

void UseOffscreenPlatform() {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform warns about every window it cannot size.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && text.contains(QLatin1String("propagateSizeHints"))) return;
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        });
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenPlatform();
    if (argc == 3 && std::string(argv[1]) == kChildFlag) {
        int childArgc = 1;
        return RunChild(childArgc, argv, argv[2]);
    }

    Fixture& fixture = Setup();
    char pattern[] = "/tmp/korvel-startup-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    fixture.root = pattern;
    std::fprintf(stderr, "Generating %d and %d messages in %s ...\n", kTimedMessages,
                 kMemoryMessages, pattern);
    GenerateMessages(fixture.root / "mail10000", kTimedMessages);
    GenerateMessages(fixture.root / "mail100000", kMemoryMessages);
    fs::create_directories(fixture.root / "mail0");
    fixture.scanDir = fixture.root / "mail10000";
    fixture.full = StartDirectoryFor(fixture.root, "start10000", fixture.scanDir);
    fixture.empty = StartDirectoryFor(fixture.root, "start0", fixture.root / "mail0");
    const fs::path big =
        StartDirectoryFor(fixture.root, "start100000", fixture.root / "mail100000");

    int result = 0;
    {
        int appArgc = 1;
        QApplication app(appArgc, argv);
        korvel::PrepareApplication();

        std::vector<char*> args{argv[0]};
        std::string interleave = "--benchmark_enable_random_interleaving=true";
        args.push_back(interleave.data());
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        int count = static_cast<int>(args.size());
        benchmark::Initialize(&count, args.data());
        for (auto* b : {benchmark::RegisterBenchmark("startup/10000", BM_StartupMessages),
                        benchmark::RegisterBenchmark("startup/empty", BM_StartupEmpty),
                        benchmark::RegisterBenchmark("scan/10000", BM_Scan)})
            b->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(11)
                ->ReportAggregatesOnly(true);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        auto& samples = Samples();
        if (!samples["messages"].empty() && !samples["empty"].empty() && !samples["scan"].empty()) {
            const double extra = Median(samples["messages"]) - Median(samples["empty"]);
            std::printf("startup extra/scan N=%d: %.2f\n", kTimedMessages,
                        extra / Median(samples["scan"]));
            std::printf("  (start-up %.1f ms with messages, %.1f ms empty; scan %.1f ms)\n",
                        Median(samples["messages"]) * 1e3, Median(samples["empty"]) * 1e3,
                        Median(samples["scan"]) * 1e3);
        }
    }

    try {
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const long full = ChildPeakKiB(self, big);
        const long empty = ChildPeakKiB(self, fixture.empty);
        std::printf("rss %d-empty MiB: %.0f\n", kMemoryMessages,
                    static_cast<double>(full - empty) / 1024.0);
        std::printf("  (peak %.1f MiB with %d messages, %.1f MiB empty)\n",
                    static_cast<double>(full) / 1024.0, kMemoryMessages,
                    static_cast<double>(empty) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    fs::remove_all(fixture.root);
    return result;
}
