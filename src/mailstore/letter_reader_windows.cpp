/*
 * Tells the reader runs what Windows allows and has spent: cores, starting readers and processor
 * time, the first and last with a fallback when the system call fails.
 */
#include <windows.h>

#include <bit>
#include <cstdint>
#include <thread>

#include "letter_reader.h"

namespace korvel {

unsigned StartingReadersCap() { return 2; }

unsigned UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // Each set bit is one usable core, so mask 0b1011 gives 3. The mask is zero when the process
    // has threads in several processor groups.
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(process));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

void SetUpReaderThread() {}

double ProcessCpuSeconds() {
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // FILETIME counts 100 ns.
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}

// The letters of a Windows folder are read until a read gives nothing.
bool ShortReadEndsFile(const DirectoryHandle&) { return false; }

}  // namespace korvel
