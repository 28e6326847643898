#pragma once

// Small helpers shared by the mail directory tests: byte-exact files in a
// temporary directory, entries that are no regular file made for a table's
// row, and the identity of an open directory. What only one system has
// lives in fixture_posix.h and in the per-system units.

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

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

// The path `path` (bytes on this system, UTF-8 on Windows) for the
// standard library's file functions.
std::filesystem::path FsPath(const std::string& path);

// The absolute path of a temporary directory with every link resolved, as a
// scan shows it in the path box.
std::string RealPath(const QTemporaryDir& dir);

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(FsPath(path), error).type() !=
           std::filesystem::file_type::not_found;
}

// Removes `path` and all below it by the system's own names: a temporary
// directory's own clean-up goes by text and leaves behind an entry whose
// name is no valid text in the locale (a test's "caf\xe9").
inline void RemoveTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(FsPath(path), ignored);
}

inline void MakeDirectory(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::create_directory(FsPath(path), error))
        throw std::runtime_error("cannot create " + path);
}

// Makes an entry at `path`; false when it cannot be made here. A table row
// holds one to say what stands where the test looks.
using MakeEntry = std::function<bool(const std::string& path)>;

// Nothing: the path stays free.
inline bool MakeNothing(const std::string&) { return true; }

// An empty directory.
inline bool MakeEmptyDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::create_directory(FsPath(path), error);
}

// The path `path` (bytes on this system, UTF-8 on Windows) as Qt names it.
QString PathAsText(const std::string& path);

// The entry names of a directory, sorted, without "." and "..".
inline QStringList EntryNames(const std::string& directory) {
    QDir dir(PathAsText(directory));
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

// True when `handle` holds the directory at `path` (the same file).
bool Holds(const DirectoryHandle& handle, const std::string& path);

// Drops this thread's file access rights to an ordinary user's for a row
// whose entry only such a user may not read or change (`directory` is the
// directory the row works in); false when that is not possible here. Empty
// for the rows that need no such step. (The same type as MakeEntry, whose
// metatype it shares.)
using DropRights = std::function<bool(const std::string& directory)>;

// Back to this process's own file access rights after a row that dropped
// them (see fixture_posix.h); nothing to do where none are ever dropped.
void ActAsSelf();

// Lets go of what the entry that `make` made still holds open (a file held
// without sharing on Windows), so that its directory can be removed; nothing
// for any other maker.
void LetGo(const MakeEntry& make);

}  // namespace korvel::test

Q_DECLARE_METATYPE(korvel::test::MakeEntry)
