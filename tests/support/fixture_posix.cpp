/*
 * Implements the shared path, identity and access-right helpers with POSIX calls; file names stay
 * bytes except where Qt needs text.
 */
#include <limits.h>
#include <stdlib.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fixture.h"

namespace korvel::test {

std::string RealPath(const QTemporaryDir& dir) {
    char buffer[PATH_MAX];
    const QByteArray path = QFile::encodeName(dir.path());
    if (::realpath(path.constData(), buffer) == nullptr) throw std::runtime_error("realpath");
    return buffer;
}

// Device and inode together identify a file. stat follows links, so a link to the held directory
// counts as that directory.
bool Holds(const DirectoryHandle& handle, const std::string& path) {
    struct stat held {};
    struct stat there {};
    return handle.IsOpen() && ::fstat(static_cast<int>(handle.NativeHandle()), &held) == 0 &&
           ::stat(path.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

std::filesystem::path FsPath(const std::string& path) { return std::filesystem::path(path); }

QString PathAsText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// ActAsOrdinaryUser leaves the effective user id alone, so that id still names the rights to
// return to.
void ActAsSelf() { ::setfsuid(::geteuid()); }

void LetGo(const MakeEntry&) {}

}  // namespace korvel::test
