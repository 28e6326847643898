#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/vfs.h>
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

namespace {

// ThreadSanitizer keeps one table of descriptors for the whole process:
// readers with tables of their own, where one number names another file in
// each, would look to it like threads sharing one descriptor. Built for it,
// the readers share the process's table, which reads the same letters.
#if defined(__SANITIZE_THREAD__)
constexpr bool kTableOfTheirOwn = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kTableOfTheirOwn = false;
#else
constexpr bool kTableOfTheirOwn = true;
#endif
#else
constexpr bool kTableOfTheirOwn = true;
#endif

}  // namespace

void SetUpReaderThread() {
    // A table of open files of the thread's own: every open and close
    // otherwise takes the lock of the one table all threads share, and past
    // a few readers they spend more time waiting for it than reading. The
    // copy holds the same descriptors (the directory's among them); what
    // the thread opens and closes stays in it, and it goes with the thread.
    // Without it the reader works all the same, on the shared table.
    if (kTableOfTheirOwn) (void)::unshare(CLONE_FILES);
    // The signals that stop the program from a terminal or a session go to
    // the thread that started the readers, whose table holds every file the
    // program's undo of an interrupted write names (a reader's copy lacks
    // those opened after it started).
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopping, signal);
    (void)::pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
}

double ProcessCpuSeconds() {
    timespec now{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool ShortReadEndsFile(const DirectoryHandle& directory) {
    struct statfs info {};
    if (::fstatfs(static_cast<int>(directory.NativeHandle()), &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // XFS
        case 0x9123683EUL:  // Btrfs
        case 0x01021994UL:  // tmpfs
        case 0xF2F52010UL:  // F2FS
        case 0x2FC12FC1UL:  // ZFS
            return true;
        default:
            return false;
    }
}

}  // namespace korvel
