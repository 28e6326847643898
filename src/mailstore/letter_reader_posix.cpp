#include <sched.h>
#include <time.h>

#include <thread>

#include "letter_reader.h"

namespace korvel {

unsigned StartingReadersCap() { return kCpuBoundReaders; }

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

void SetUpReaderThread() {
    // A table of open files of the thread's own: every open and close
    // otherwise takes the lock of the one table all threads share, and past
    // a few readers they spend more time waiting for it than reading. The
    // copy holds the same descriptors (the directory's among them); what
    // the thread opens and closes stays in it, and it goes with the thread.
    // Without it the reader works all the same, on the shared table.
    // ThreadSanitizer models descriptors as the process's: a number closed
    // in one reader's table and opened in another's would look like a race
    // on one file, so its builds read on the shared table.
#if !defined(__SANITIZE_THREAD__)
    (void)::unshare(CLONE_FILES);
#endif
}

double ProcessCpuSeconds() {
    timespec now{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace korvel
