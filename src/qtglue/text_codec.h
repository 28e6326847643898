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

// The texts of a message list row's cells, as the list shows them: up to the
// first NUL, like any C string (the date field may hold NULs, which the
// header reader keeps there). The number is the start of a file name, in the
// file system's encoding; the other fields are message text (Windows-1252).
QString RowNumberText(std::string_view number);
QString RowFieldText(std::string_view field);

}  // namespace korvel
