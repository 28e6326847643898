#pragma once

// The one place where the program converts between the bytes of the core
// (message texts, header fields, paths) and Qt's strings. Message files are
// Windows-1252 text; names and paths are in the file system's own encoding
// (UTF-8 on Windows, where the core converts them to UTF-16 for the system).

#include <QString>

#include <string>
#include <string_view>

namespace korvel {

// Windows-1252 bytes as text: every byte becomes its character, the five
// bytes the code page leaves undefined become U+FFFD.
QString FromWindows1252(std::string_view bytes);

// A path or entry name in the file system's encoding, for showing and
// editing (QFile::decodeName; from UTF-8 on Windows).
QString PathFromBytes(const std::string& bytes);

// A path typed or shown in the window, back in the file system's encoding
// (QFile::encodeName; UTF-8 on Windows).
std::string PathToBytes(const QString& path);

}  // namespace korvel
