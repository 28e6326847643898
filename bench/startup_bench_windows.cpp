// Times Korvel's start-up on Windows up to the main window shown with its
// list filled, with a settings file naming a directory of 2,000 messages and
// with one naming an empty directory, in turns:
// - as a whole process, what a player waits for after starting the program:
//   a child process of this benchmark starts the windows as the program
//   does and ends once the main window is painted;
// - in this process, from the creation of the windows (which reads the
//   settings file and scans) to the main window painted, beside the scan of
//   the 2,000 alone.
// Prints the medians. A plain program, without Google Benchmark, which the
// MinGW build does not have: `tools/windows.sh --bench` runs it under Wine,
// on Windows' own platform in a virtual display.
//
// Argument: the number of rounds (7 unless given).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include "mailstore/mail_directory.h"
#include "printing/print_submission.h"
#include "startup_support.h"
#include "support/doubles.h"
#include "temporary_root_windows.h"
#include "ui/print_dialog.h"
#include "ui/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMessages = 2000;
constexpr wchar_t kChildFlag[] = L"--start-in";

using korvel::bench::AbortingReporter;
using korvel::bench::GenerateMessages;
using korvel::bench::StartDirectoryFor;

QWidget* MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("Form1")) return window;
    return nullptr;
}

// Starts the program's windows in `start` and returns once the main window
// is on screen and painted, with `rows` rows listed.
std::unique_ptr<korvel::KorvelWindows> StartWindows(const fs::path& start, int rows) {
    static AbortingReporter reporter;
    static korvel::SystemPrintDialogRunner printDialog;                   // never shown here
    static const auto printSubmitter = korvel::PlatformPrintSubmitter();  // never used here
    auto windows = std::make_unique<korvel::KorvelWindows>(
        korvel::WindowsSetUp{.reporter = reporter,
                             .startDirectory = start.string(),
                             .winePrefix = {},
                             .printDialog = printDialog,
                             .printSubmitter = *printSubmitter});
    QWidget* main = MainWindow();
    while (main == nullptr || main->windowHandle() == nullptr ||
           !main->windowHandle()->isExposed()) {
        QCoreApplication::processEvents();
        main = MainWindow();
    }
    QCoreApplication::processEvents();  // the first paint
    const auto* list = main->findChild<QTreeView*>(QStringLiteral("ListView1"));
    if (list == nullptr || list->model() == nullptr || list->model()->rowCount() != rows) {
        std::fprintf(stderr, "the main window does not list %d messages\n", rows);
        std::abort();
    }
    return windows;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Wall-clock seconds of a child process of this benchmark that starts the
// windows in `start` and ends once the main window is painted.
double TimeChild(const fs::path& start, int rows) {
    wchar_t self[MAX_PATH + 1];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("cannot find this program");
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + kChildFlag + L" \"" +
                           start.wstring() + L"\" " + std::to_wstring(rows);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const auto begin = Clock::now();
    if (!::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        throw std::runtime_error("cannot start the child");
    ::WaitForSingleObject(process.hProcess, INFINITE);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (code != 0) throw std::runtime_error("the start-up child failed");
    return seconds;
}

double TimeInProcess(const fs::path& start, int rows) {
    const auto begin = Clock::now();
    auto windows = StartWindows(start, rows);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    windows.reset();
    QCoreApplication::processEvents();
    return seconds;
}

double TimeScan(const fs::path& root, const fs::path& mail) {
    korvel::test::MemoryPathText path;
    korvel::test::TableMessageList list;
    korvel::MailDirectory directory(path, list, root.string());
    path.text = mail.string();
    const auto begin = Clock::now();
    directory.ScanMailDirectory();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (list.rows.Size() != static_cast<std::size_t>(kMessages))
        throw std::runtime_error("the scan missed messages");
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int wideCount = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &wideCount);
    if (wide != nullptr && wideCount == 4 && std::wstring(wide[1]) == kChildFlag) {
        const fs::path start = wide[2];
        const int rows = std::stoi(wide[3]);
        ::LocalFree(wide);
        int appArgc = 1;
        QApplication app(appArgc, argv);
        korvel::PrepareApplication();
        StartWindows(start, rows);
        return 0;
    }
    ::LocalFree(wide);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    const fs::path root = korvel::bench::TemporaryRoot("korvel-startup-bench-");
    if (root.empty()) return 1;
    int result = 0;
    try {
        std::fprintf(stderr, "Generating %d messages in %s ...\n", kMessages,
                     root.string().c_str());
        const fs::path mail = root / "mail";
        GenerateMessages(mail, kMessages);
        fs::create_directories(root / "empty");
        const fs::path full = StartDirectoryFor(root, "start-full", mail);
        const fs::path empty = StartDirectoryFor(root, "start-empty", root / "empty");

        std::vector<double> processFull, processEmpty, windowsFull, windowsEmpty, scan;
        TimeChild(full, kMessages);  // the DLLs and the files cached for both
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                processFull.push_back(TimeChild(full, kMessages));
                processEmpty.push_back(TimeChild(empty, 0));
            } else {
                processEmpty.push_back(TimeChild(empty, 0));
                processFull.push_back(TimeChild(full, kMessages));
            }
        }
        {
            int appArgc = 1;
            QApplication app(appArgc, argv);
            korvel::PrepareApplication();
            TimeInProcess(full, kMessages);
            for (int round = 0; round < rounds; ++round) {
                windowsFull.push_back(TimeInProcess(full, kMessages));
                windowsEmpty.push_back(TimeInProcess(empty, 0));
                scan.push_back(TimeScan(root, mail));
            }
        }
        std::printf("startup N=%d: %.0f ms\n", kMessages, Median(processFull) * 1e3);
        std::printf(
            "  (median wall-clock, %d starts each: the process up to the main window painted "
            "with %d messages listed %.0f ms, with an empty directory %.0f ms; in this process, "
            "the windows created and painted %.0f ms with the messages, %.0f ms empty; the scan "
            "of the %d alone %.0f ms)\n",
            rounds, kMessages, Median(processFull) * 1e3, Median(processEmpty) * 1e3,
            Median(windowsFull) * 1e3, Median(windowsEmpty) * 1e3, kMessages, Median(scan) * 1e3);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
