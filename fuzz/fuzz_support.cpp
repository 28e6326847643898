#include "fuzz_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace korvel::fuzz {

namespace {
int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }
}  // namespace

void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "\n*** invariant broken at %s:%d: %s\n", file, line, what);
    std::abort();
}

const std::string& ScratchDirectory() {
    static const std::string directory = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvel-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp", __FILE__, __LINE__);
        std::atexit(
            [] { ::nftw(ScratchDirectory().c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS); });
        return pattern;
    }();
    return directory;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // A new file each time: truncating and rewriting one in place makes some
    // file systems flush it to disk on close, which slows every run down.
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail("open for writing", __FILE__, __LINE__);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) Fail("write", __FILE__, __LINE__);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace korvel::fuzz
