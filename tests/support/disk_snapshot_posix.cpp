/*
 * Records a directory tree through POSIX calls into one map that the whole recursion fills.
 * TakeSnapshot starts Walk with an empty relative path; Walk adds the entries of one directory,
 * then calls itself for each subdirectory found. The root itself gets no entry, and a directory
 * that cannot be opened adds nothing below its own.
 */
#include "support/disk_snapshot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace korvel::test {

namespace {

void Walk(const std::string& root, const std::string& relative, DiskSnapshot& out) {
    const std::string dirPath = relative.empty() ? root : root + "/" + relative;
    DIR* dir = ::opendir(dirPath.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> subdirectories;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string rel = relative.empty() ? name : std::string(relative).append("/") + name;
        const std::string full = std::string(root).append("/") + rel;
        struct stat info {};
        // lstat describes a link itself, so a link to a directory is not descended into and cannot
        // cause a loop.
        if (::lstat(full.c_str(), &info) != 0) continue;
        EntryState state;
        state.mode = info.st_mode;
        // A directory's own size depends on the file system, so it is left out of the comparison.
        state.size = S_ISDIR(info.st_mode) ? 0 : static_cast<long long>(info.st_size);
        state.mtimeNs =
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        if (S_ISLNK(info.st_mode)) {
            std::string target(4096, '\0');
            const ssize_t n = ::readlink(full.c_str(), target.data(), target.size());
            // readlink writes no terminating NUL; its count sets the length, and a failure leaves
            // the target empty.
            target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            state.linkTarget = target;
        }
        if (S_ISDIR(info.st_mode)) subdirectories.push_back(rel);
        out.emplace(rel, state);
    }
    ::closedir(dir);
    // Descending only after closedir keeps one directory stream open at a time, however deep the
    // tree.
    for (const auto& sub : subdirectories) Walk(root, sub, out);
}

}  // namespace

DiskSnapshot TakeSnapshot(const std::string& root) {
    DiskSnapshot snapshot;
    Walk(root, std::string(), snapshot);
    return snapshot;
}

}  // namespace korvel::test
