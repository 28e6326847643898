#pragma once

// Reading a mail directory's message entries into list rows, with several
// header reads in flight at once (the letter reader).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "letter_reader.h"
#include "list_order.h"
#include "message_rows.h"

namespace korvel {

// An entry that could not be read, and the IoError code of why.
struct UnreadableEntry {
    std::string name;
    int code = 0;
};

// What reading the message entries of a directory gave.
struct ScannedRows {
    // Stop: the rows of the entries listed before the first one that could
    // not be read (of every entry when all could). ReadOn: the rows of every
    // entry that could be read. In list order either way.
    MessageRows rows;
    // Stop: the IoError code of the first entry, in listing order, that
    // could not be read; none when every entry could. ReadOn: always none.
    std::optional<int> errorCode;
    // ReadOn: every entry that could not be read, in listing order.
    std::vector<UnreadableEntry> unreadable;
    // The most threads that read headers at once, the calling one included.
    unsigned readers = 0;
};

// Lists the entries of `directory` that match "*.msg" (ForEachMessageEntry)
// once, then reads their headers through the letter reader (ReadLetters,
// with the listing's "regular file" hint of each entry) with `readers`
// threads (0: as many as the reader chooses, see PlanReaderThreads), and
// puts the rows in list order (NumberOrder, equal numbers in listing order).
//
// The rows are those a loop reading one entry after the other in listing
// order and stopping at the first failure would give: an entry that cannot
// be read ends the rows at that entry, whatever entries listed after it
// gave; its error is reported, and readers stop taking entries listed after
// it. Entries listed after it that were already being read may have been
// opened.
//
// The calling thread reads too; the other readers are started for this call
// once the listing is complete and end before it returns, so they read with
// the file access rights the calling thread has when it calls (on Linux,
// setfsuid is per thread). Errors other than IoError (no memory) are
// rethrown on the calling thread once every reader has ended.
//
// With OnUnreadableEntry::ReadOn an entry that cannot be read ends nothing:
// it is left out of the rows and listed in `unreadable`, and every other
// entry is read.
ScannedRows ReadMessageRows(const DirectoryHandle& directory, const NumberOrder& order,
                            unsigned readers = 0,
                            OnUnreadableEntry onUnreadable = OnUnreadableEntry::Stop);

}  // namespace korvel
