#pragma once

// Small helpers shared by the mail directory tests: byte-exact files in a
// temporary directory, the identity of an open directory, and the file
// access rights of an ordinary user.

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "mailstore/file_system.h"

namespace korvel::test {

// A byte string literal that may hold NUL bytes.
template <std::size_t N>
QByteArray B(const char (&literal)[N]) {
    return QByteArray(literal, static_cast<qsizetype>(N - 1));
}

inline QByteArray Q(const std::string& s) { return QByteArray::fromStdString(s); }
inline std::string S(const QByteArray& b) { return b.toStdString(); }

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
