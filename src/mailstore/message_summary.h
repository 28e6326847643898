#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

class DirectoryHandle;

// One row of the message list: the four column texts of a message file, as
// 8-bit bytes of the file, and the name of the file they were read from.
struct TMessageSummary {
    std::string Number;
    std::string From;
    std::string Subject;
    std::string Date;
    // The entry's own name as the listing reported it: showing, printing
    // and deleting the row address this file, whatever its number says.
    std::string FileName;

    friend bool operator==(const TMessageSummary&, const TMessageSummary&) = default;
};

// Longest text any field keeps.
inline constexpr std::size_t kSummaryFieldLimit = 50;

// The length in bytes of the message number at the start of the file name
// `fileName`: its first four characters, whatever they are. Characters are
// counted in the file system's encoding (UTF-8); a byte that starts no valid
// sequence counts as one, so a character is never cut in half.
std::size_t MessageNumberLength(std::string_view fileName);

// The bare file name a message number makes: the number followed by ".msg".
std::string MessageFileName(std::string_view number);

// The file name that the texts about a row give (the question before
// deleting it, the error when it cannot be shown): the row's own file name,
// `fileName`. The empty row of an entry that could not be read has none;
// its texts give the name its empty number makes, ".msg", while nothing is
// ever opened or deleted under that name for it.
std::string FileNameInTexts(std::string_view fileName);

// The three header fields of a message file, as the list shows them.
struct MessageHeader {
    std::string From;
    std::string Subject;
    std::string Date;
};

// Reads the summary of the entry `entryName` of `directory`: the fields that
// come from the file's header lines 1, 3 and 4, into `header` (the number
// comes from the entry's name: MessageNumberLength). Reuses the strings'
// buffers, as a scan reads many headers with one of them. Throws IoError when the
// file cannot be opened or read; `header` is then unspecified.
// `listedAsRegularFile`: a listing has just reported the entry as a regular
// file (see TextReader).
void ReadMessageSummary(const DirectoryHandle& directory, const std::string& entryName,
                        bool listedAsRegularFile, MessageHeader& header);

// The same fields of a message file already read whole, `bytes`.
void ReadMessageSummary(std::string_view bytes, MessageHeader& header);

}  // namespace korvel
