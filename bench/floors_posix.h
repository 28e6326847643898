#pragma once

// The floors the Linux benchmarks set Korvel against: the least any program
// must do for the same work, done by plain loops on as many threads as
// asked, each taking the next letter of one listing. Also what the cold
// passes need: dropping the letters' cached pages, and telling how many are
// still cached.

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace korvel::bench {

// What a floor does for every letter.
enum class Floor {
    Header,       // open, read 512 bytes, close (list, the scan)
    Whole,        // open, read to the end, close (search)
    WholeFiles,   // the whole read, then write it to tmp/, rename it into cur/ (Maildir)
    WholeAppend,  // the whole read, then append it to one file (mbox)
};

inline const char* FloorName(Floor floor) {
    switch (floor) {
        case Floor::Header:
            return "open/read 512/close";
        case Floor::Whole:
            return "whole read";
        case Floor::WholeFiles:
            return "whole read, tmp/ + rename";
        case Floor::WholeAppend:
            return "whole read, one appended file";
    }
    return "";
}

// The names of the entries of `dir`, hidden ones left out, in listing order.
inline std::vector<std::string> ListEntries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) throw std::runtime_error("cannot list " + dir);
    while (const dirent* entry = ::readdir(d))
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    ::closedir(d);
    return names;
}

// Calls `visit` with a descriptor of every file of `dir`.
template <typename Visit>
void ForEachFile(const std::string& dir, Visit visit) {
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) throw std::runtime_error("cannot open " + dir);
    for (const std::string& name : ListEntries(dir)) {
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        visit(fd);
        ::close(fd);
    }
    ::close(dirFd);
}

// Lists `dir` and does `floor` for every letter on `threads` threads;
// `out` is the Maildir (with tmp/ and cur/) or the file written to. Returns
// the bytes read.
inline std::size_t RunFloor(Floor floor, const std::string& dir, unsigned threads,
                            const std::string& out = {}) {
    const std::vector<std::string> names = ListEntries(dir);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) throw std::runtime_error("cannot open " + dir);
    int tmpFd = -1;
    int curFd = -1;
    int appendFd = -1;
    if (floor == Floor::WholeFiles) {
        ::mkdir(out.c_str(), 0700);
        ::mkdir((out + "/tmp").c_str(), 0700);
        ::mkdir((out + "/cur").c_str(), 0700);
        tmpFd = ::open((out + "/tmp").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        curFd = ::open((out + "/cur").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (tmpFd < 0 || curFd < 0) throw std::runtime_error("cannot make " + out);
    } else if (floor == Floor::WholeAppend) {
        appendFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (appendFd < 0) throw std::runtime_error("cannot make " + out);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> total{0};
    std::mutex appending;
    const auto work = [&] {
        std::vector<char> buffer(floor == Floor::Header ? 512 : 64 * 1024);
        std::size_t bytes = 0;
        for (std::size_t i = next++; i < names.size(); i = next++) {
            const int fd = ::openat(dirFd, names[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            std::size_t size = 0;
            while (true) {
                const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
                if (n <= 0) break;
                size += static_cast<std::size_t>(n);
                if (floor == Floor::Header) break;
                if (size == buffer.size()) buffer.resize(2 * size);
            }
            ::close(fd);
            bytes += size;
            if (floor == Floor::WholeFiles) {
                const int w = ::openat(tmpFd, names[i].c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (w < 0) throw std::runtime_error("cannot write " + names[i]);
                (void)!::write(w, buffer.data(), size);
                ::close(w);
                ::renameat(tmpFd, names[i].c_str(), curFd, names[i].c_str());
            } else if (floor == Floor::WholeAppend) {
                const std::lock_guard lock(appending);
                (void)!::write(appendFd, buffer.data(), size);
            }
        }
        total += bytes;
    };
    {
        std::vector<std::jthread> others;
        for (unsigned t = 1; t < threads; ++t) others.emplace_back(work);
        work();
    }
    for (const int fd : {dirFd, tmpFd, curFd, appendFd})
        if (fd >= 0) ::close(fd);
    return total;
}

// Drops the cached pages of the files of `dir`: what the next read of them
// must fetch from the disk again. Needs no privileges, but drops only the
// files' own pages, and no page that is not yet written back.
inline void DropCachedPages(const std::string& dir) {
    ForEachFile(dir, [](int fd) { (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); });
}

// The share of the pages of the files of `dir` that are in the page cache.
inline double CachedShare(const std::string& dir) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t pages = 0;
    std::size_t cached = 0;
    ForEachFile(dir, [&](int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_size == 0) return;
        const auto size = static_cast<std::size_t>(info.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) return;
        std::vector<unsigned char> resident((size + page - 1) / page);
        if (::mincore(map, size, resident.data()) == 0) {
            pages += resident.size();
            for (unsigned char r : resident) cached += r & 1;
        }
        ::munmap(map, size);
    });
    return pages == 0 ? 0.0 : static_cast<double>(cached) / static_cast<double>(pages);
}

// The thread counts a floor is tried with on `cores` cores: 1, 2, 4, 8, ...
// and the cores themselves.
inline std::vector<unsigned> FloorThreadCounts(unsigned cores) {
    std::vector<unsigned> counts;
    for (unsigned t = 1; t < cores; t *= 2) counts.push_back(t);
    counts.push_back(cores);
    return counts;
}

}  // namespace korvel::bench
