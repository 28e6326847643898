#pragma once

// Small helpers shared by the mail directory tests: byte-exact files in a
// temporary directory, entries that are no regular file made for a table's
// row, the identity of an open directory, and the file access rights of an
// ordinary user.

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"

namespace korvel::test {

// A byte string literal that may hold NUL bytes.
template <std::size_t N>
QByteArray B(const char (&literal)[N]) {
    return QByteArray(literal, static_cast<qsizetype>(N - 1));
}

inline QByteArray Q(const std::string& s) { return QByteArray::fromStdString(s); }
inline std::string S(const QByteArray& b) { return b.toStdString(); }

// The text of the error of type `Error` that `command` throws; empty when it
// throws none.
template <typename Error = IoError, typename Command>
QString ErrorText(Command&& command) {
    try {
        command();
    } catch (const Error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// The absolute path of a temporary directory with every symbolic link
// resolved, as a scan shows it in the path box.
inline std::string RealPath(const QTemporaryDir& dir) {
    char buffer[PATH_MAX];
    const QByteArray path = QFile::encodeName(dir.path());
    if (::realpath(path.constData(), buffer) == nullptr) throw std::runtime_error("realpath");
    return buffer;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

inline void MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + path);
}

// Makes an entry at `path`; false when it cannot be made here. A table row
// holds one to say what stands where the test looks.
using MakeEntry = std::function<bool(const std::string& path)>;

// Nothing: the path stays free.
inline bool MakeNothing(const std::string&) { return true; }

// An empty directory.
inline bool MakeEmptyDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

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
inline MakeEntry LinkTo(std::string target) {
    return
        [target](const std::string& path) { return ::symlink(target.c_str(), path.c_str()) == 0; };
}

// A symbolic link to itself: following it loops.
inline bool MakeLinkLoop(const std::string& path) {
    return ::symlink(path.substr(path.rfind('/') + 1).c_str(), path.c_str()) == 0;
}

// A regular file holding `bytes` that only root may read or write.
inline MakeEntry Unreadable(std::string bytes) {
    return [bytes](const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        out.close();
        return out && ::chmod(path.c_str(), 0) == 0;
    };
}

// The entry names of a directory, sorted, without "." and "..".
inline QStringList EntryNames(const std::string& directory) {
    QDir dir(QFile::decodeName(QByteArray::fromStdString(directory)));
    QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A message file in the game client's layout.
inline std::string Message(const std::string& from, const std::string& subject,
                           const std::string& date = "Mon Dec 14, 2026 05:12") {
    return "From: " + from + "\r\nTo: Ysolde\r\nSubject: " + subject + "\r\nDate: " + date +
           "\r\n----------\r\nBody text.\r\n";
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

// Back to this process's own file access rights.
inline void ActAsSelf() { ::setfsuid(::geteuid()); }

// True when `handle` holds the directory at `path` (the same inode).
inline bool Holds(const DirectoryHandle& handle, const std::string& path) {
    struct stat held {};
    struct stat there {};
    return handle.IsOpen() && ::fstat(handle.Descriptor(), &held) == 0 &&
           ::stat(path.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

}  // namespace korvel::test

Q_DECLARE_METATYPE(korvel::test::MakeEntry)
