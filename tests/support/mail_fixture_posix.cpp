/*
 * Creates a private mail directory, fills it through raw system calls and removes it again, and
 * adds link loops and a watchdog for blocked FIFO readers. The constructor leaves the path empty
 * on failure, so a test checks IsValid before it writes. The watchdog runs a thread of its own
 * that shares two flags with Stop.
 */
#include "support/mail_fixture_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace korvel::test {

namespace {

void WriteAllOrThrow(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the next one goes on at `done`. Empty input
        // skips the loop and leaves an empty file.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("fixture write failed");
        done += static_cast<std::size_t>(n);
    }
}

bool EndsWithMsg(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    // Folds ASCII letters only, independent of the locale: "A.MSG" ends in ".msg" after this.
    for (char& c : tail) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return tail == ".msg";
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

}  // namespace

// Made and removed by the C library rather than by Qt: Qt cannot name entries
// whose names are not valid in the locale's encoding.
MailFixture::MailFixture() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvel-hostile-XXXXXX";
    // Replaces the X's inside `pattern`, which therefore holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    // The path as a scan shows it in the path box, links resolved.
    char* resolved = ::realpath(pattern.c_str(), nullptr);
    path_ = resolved != nullptr ? resolved : pattern;
    std::free(resolved);
}

MailFixture::~MailFixture() {
    // FTW_DEPTH visits the contents before their directory, which remove needs to be empty;
    // FTW_PHYS removes links themselves instead of following them out of the tree.
    if (!path_.empty()) ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void MailFixture::Write(const std::string& name, const std::string& bytes) const {
    const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("fixture open failed: " + name);
    WriteAllOrThrow(fd, bytes);
    ::close(fd);
}

void MailFixture::WriteSparse(const std::string& name, const std::string& head,
                              long long size) const {
    const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("fixture open failed: " + name);
    WriteAllOrThrow(fd, head);
    // Extends the file past `head`: with 5 bytes written and a size of 1000, the last 995 read as
    // NUL. A size below the head's length would cut it.
    const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("fixture ftruncate failed: " + name);
}

std::vector<std::string> ListedMessageNames(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (EndsWithMsg(entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

bool MakeDirectoryWithAMessage(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) return false;
    WriteBytes(path + "/inside.msg", Message("Inside", "A directory"));
    return true;
}

MakeEntry LinkLoopThrough(const std::string& via) {
    return [via](const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        // For /m/a.msg and via "b", a.msg points to b and /m/b points back to a.msg.
        const std::string viaPath = path.substr(0, path.rfind('/') + 1) + via;
        return ::symlink(via.c_str(), path.c_str()) == 0 &&
               ::symlink(name.c_str(), viaPath.c_str()) == 0;
    };
}

FifoWatchdog::FifoWatchdog(std::string path)
    : path_(std::move(path)), thread_([this] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, std::chrono::seconds(30), [this] { return finished_; })) return;
          // Without blocking, opening a FIFO to write succeeds only if a reader has it open or
          // waits to open it, so success means one was there. The close then gives that reader an
          // end of file.
          const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) {
              fired_ = true;
              ::close(fd);
          }
      }) {}

FifoWatchdog::~FifoWatchdog() { Stop(); }

// The lock is released before the join, since the thread needs the mutex to leave its wait. After
// the join `fired_` can be read without it, and a second call, as from the destructor, finds
// nothing to join.
bool FifoWatchdog::Stop() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
}

}  // namespace korvel::test
