/*
 * Makes a throwaway directory with POSIX calls, fills it with files of chosen bytes and deletes
 * the tree when the fixture is destroyed. The path is the only state: it stays empty if creation
 * failed, and the destructor then does nothing. Check IsValid before writing, since an empty path
 * turns "a.msg" into "/a.msg".
 */
#include "mail_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace korvel::hostile {

namespace {

// A single write may take only part of the bytes, so the loop resumes at the first unwritten one.
// An empty string writes nothing and succeeds.
void WriteAllOrThrow(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("fixture write failed");
        done += static_cast<std::size_t>(n);
    }
}

// Folds ASCII letters only, so the locale plays no part. The bare name ".msg" counts as a match.
bool EndsWithMsg(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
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
    // mkdtemp replaces the six X's inside the string itself, so it needs a writable buffer.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

MailFixture::~MailFixture() {
    // Depth-first order empties a directory before removing it; FTW_PHYS keeps links from being
    // followed, so their targets outside survive.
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
    // Growing the file leaves the hole; a size below the head's length would cut the head.
    const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("fixture ftruncate failed: " + name);
}

std::string MessageText(const std::string& from, const std::string& subject,
                        const std::string& body) {
    return "From: " + from + "\r\nTo: Tester\r\nSubject: " + subject +
           "\r\nDate: Mon Dec 14, 2026 05:12\r\n------------------------------\r\n" + body;
}

std::vector<std::string> ListedMessageNames(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    // A directory that cannot be opened looks the same as one without messages.
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (EndsWithMsg(entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace korvel::hostile
