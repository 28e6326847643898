#pragma once

#include <cstddef>
#include <string>

namespace korvel {

// The four column texts of one message file, as 8-bit bytes of the file.
struct TMessageSummary {
    std::string Number;
    std::string From;
    std::string Subject;
    std::string Date;

    friend bool operator==(const TMessageSummary&, const TMessageSummary&) = default;
};

// Longest text any field keeps.
inline constexpr std::size_t kSummaryFieldLimit = 50;

// Reads the header lines of the entry `entryName` in `directory` (empty: the
// working directory) and builds its summary. `Number` comes from the entry
// name, the rest from lines 1, 3 and 4. Throws IoError when the file cannot
// be opened or read. `listedAsRegularFile`: a listing has just reported the
// entry as a regular file (see TextReader).
TMessageSummary ReadMessageSummary(const std::string& entryName, const std::string& directory = {},
                                   bool listedAsRegularFile = false);

// The bare file name of a message: its number followed by ".msg".
std::string MessageFileName(const std::string& number);

}  // namespace korvel
