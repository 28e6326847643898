#include "support/write_fault.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace korvel::test {

namespace {
std::atomic<bool> armed{false};
std::atomic<int> calls{0};
std::atomic<int> failingCall{0};
std::atomic<int> failure{0};
}  // namespace

WriteFault::WriteFault(int failAt, int err) {
    calls = 0;
    failingCall = failAt;
    failure = err;
    armed = true;
}

WriteFault::~WriteFault() { armed = false; }

int WriteFault::Calls() const { return calls; }

}  // namespace korvel::test

// write(2) of this test program: counts and fails writes to regular files
// while a WriteFault is armed, and otherwise is the C library's (or a
// sanitizer's wrapper of it).
extern "C" ssize_t write(int fd, const void* data, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto next = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    using namespace korvel::test;
    if (armed) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ++calls == failingCall) {
            errno = failure;
            return -1;
        }
    }
    return next(fd, data, size);
}
