#pragma once

// The test helpers that only POSIX systems have: FIFOs, sockets, symbolic
// links, permission bits and the file access rights of an ordinary user.

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/fixture.h"

namespace korvel::test {

// A FIFO without a writer: opening it to read waits for one.
inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

// The file of a Unix domain socket (the socket itself closed again).
inline bool MakeSocketFile(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A symbolic link to `target` (relative to the link's own directory).
inline MakeEntry LinkTo(const std::string& target) {
    return
        [target](const std::string& path) { return ::symlink(target.c_str(), path.c_str()) == 0; };
}

// A symbolic link to itself: following it loops.
inline bool MakeLinkLoop(const std::string& path) {
    return ::symlink(path.substr(path.rfind('/') + 1).c_str(), path.c_str()) == 0;
}

// A regular file holding `bytes` that only root may read or write.
inline MakeEntry Unreadable(const std::string& bytes) {
    return [bytes](const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        out.close();
        return out && ::chmod(path.c_str(), 0) == 0;
    };
}

// Makes the file permission checks of this thread those of an ordinary user
// (nobody), so that permission bits count even when the tests run as root.
// False when that is not possible here.
inline bool ActAsOrdinaryUser() {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) return true;
    ::setfsuid(kNobody);
    // setfsuid reports the previous value: asking again tells whether it took.
    return static_cast<uid_t>(::setfsuid(kNobody)) == kNobody;
}

}  // namespace korvel::test
