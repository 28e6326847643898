// Times the mail directory scan on Windows against a plain Win32 loop over
// the same messages on one thread (the floor): FindFirstFileW over "*.msg",
// then for every message CreateFileW, one ReadFile of 512 bytes and
// CloseHandle, and at the end a qsort of the names. Generates directories of
// 2,000 and 10,000 messages in the temporary folder (removed at the end) and
// times, in rounds that take the three in turn, the floor, the scan with one
// reader thread and the scan with the default number of readers, so that all
// see the same cached files. Prints, per size and reader count, the median
// of the rounds' ratios of the scan's wall-clock time to the floor's
// (`scan/floor N=10000 readers=1:`), with the median times below it.
//
// A plain program, without Google Benchmark, which the MinGW build does not
// have: `tools/windows.sh --bench` runs it under Wine. Under Wine every
// system call of a file is a request to Wine's server, so the ratio says
// above all how many requests a message costs the scan beside the floor's.
//
// Arguments: the number of rounds for 10,000 messages (7 unless given); the
// smaller size gets twice as many.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "generated_letters.h"
#include "mailstore/file_system.h"
#include "mailstore/list_order.h"
#include "mailstore/message_rows.h"
#include "mailstore/message_scan.h"
#include "support/doubles.h"
#include "temporary_root_windows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {2000, 10000};
constexpr DWORD kFloorRead = 512;

// `n` messages as the game writes them, numbered from 1, in an order that
// is not the list order.
void Generate(const fs::path& dir, int n) { korvel::bench::GenerateLetters(dir, n); }

int CompareNames(const void* a, const void* b) {
    return std::wcscmp(*static_cast<const wchar_t* const*>(a),
                       *static_cast<const wchar_t* const*>(b));
}

// The floor: what any program that lists the messages and reads their
// first bytes must do, one message after the other. Returns the number of
// messages read.
std::size_t FloorPass(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW((dir + L"\\*.msg").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) throw std::runtime_error("the floor cannot list");
    std::vector<std::wstring> names;
    char buffer[kFloorRead];
    std::size_t read = 0;
    do {
        names.emplace_back(found.cFileName);
        const HANDLE file = ::CreateFileW((dir + L"\\" + found.cFileName).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        DWORD n = 0;
        if (::ReadFile(file, buffer, kFloorRead, &n, nullptr) && n > 0) ++read;
        ::CloseHandle(file);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    std::vector<const wchar_t*> order;
    order.reserve(names.size());
    for (const std::wstring& name : names) order.push_back(name.c_str());
    std::qsort(order.data(), order.size(), sizeof order[0], CompareNames);
    return read;
}

// The scan as the main window's Scan runs it: the directory opened and its
// path taken, the messages listed and their headers read with `readers`
// threads (0: the default number), the rows handed to the list.
std::size_t ScanPass(const std::string& dir, const korvel::NumberOrder& order, unsigned readers) {
    korvel::test::TableMessageList list;
    const korvel::DirectoryHandle directory = korvel::DirectoryHandle::Open(dir);
    if (directory.Path().empty()) throw std::runtime_error("the scan cannot open " + dir);
    korvel::ScannedRows scanned = korvel::ReadMessageRows(directory, order, readers);
    if (scanned.errorCode) throw std::runtime_error("the scan failed on a message");
    list.SetRows(std::move(scanned.rows), false);
    return list.rows.Size();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

template <typename Pass>
double Seconds(Pass pass) {
    const auto begin = Clock::now();
    pass();
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

void Measure(const fs::path& dir, int n, int rounds) {
    const std::wstring wideDir = dir.wstring();
    const std::string utf8Dir = dir.string();
    const korvel::NumberOrder order;
    const auto expect = [n](std::size_t got, const char* what) {
        if (got != static_cast<std::size_t>(n))
            throw std::runtime_error(std::string(what) + " missed messages");
    };
    // The sides: the floor, the scan with one reader, the scan with the
    // default number.
    const unsigned defaultReaders =
        korvel::PlanReaderThreads(static_cast<std::size_t>(n), korvel::UsableCores(),
                                  korvel::StartingReadersCap())
            .start;
    const unsigned readers[] = {1, 0};
    std::vector<double> times[3];
    const auto run = [&](int side) {
        if (side == 0) return Seconds([&] { expect(FloorPass(wideDir), "the floor"); });
        return Seconds([&] { expect(ScanPass(utf8Dir, order, readers[side - 1]), "the scan"); });
    };
    for (int side = 0; side < 3; ++side) run(side);  // both see cached files
    for (int round = 0; round < rounds; ++round) {
        // Each side takes each place in the round in turn.
        for (int step = 0; step < 3; ++step) {
            const int side = (round + step) % 3;
            times[side].push_back(run(side));
        }
    }
    const double floor = Median(times[0]);
    for (int side = 1; side < 3; ++side) {
        // The load of a shared machine drifts within seconds: each pass of
        // the scan is set against the floor's pass of the same round.
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round)
            ratios.push_back(times[side][static_cast<std::size_t>(round)] /
                             times[0][static_cast<std::size_t>(round)]);
        const unsigned count = side == 1 ? 1 : defaultReaders;
        std::printf("scan/floor N=%d readers=%u%s: %.2f\n", n, count, side == 2 ? " (default)" : "",
                    Median(ratios));
        std::printf(
            "  (median of the rounds' ratios; median wall-clock per pass: scan %.0f ms, "
            "floor %.0f ms; %d rounds)\n",
            Median(times[side]) * 1e3, floor * 1e3, rounds);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path root = korvel::bench::TemporaryRoot("korvel-bench-");
    if (root.empty()) return 1;
    int result = 0;
    try {
        std::fprintf(stderr, "Generating message directories in %s ...\n", root.string().c_str());
        for (const int n : kSizes) Generate(root / ("mail" + std::to_string(n)), n);
        for (const int n : kSizes)
            Measure(root / ("mail" + std::to_string(n)), n, n >= 10000 ? rounds : 2 * rounds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
