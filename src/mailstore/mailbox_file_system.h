#pragma once

// The system's part of an mbox added to (mailbox_file.h): the file opened and
// locked, read and written at its end, cut back, and its journal.
// mailbox_file_posix.cpp, mailbox_file_windows.cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"
#include "interrupt_undo.h"

namespace korvel {

class MailboxHandle {
public:
    // Opens and locks the mbox (see MailboxAppend). Throws MailboxLocked,
    // IoError.
    MailboxHandle(const DirectoryHandle& directory, const std::string& name);
    // Unlocks; the dot-lock goes.
    ~MailboxHandle();
    MailboxHandle(const MailboxHandle&) = delete;
    MailboxHandle& operator=(const MailboxHandle&) = delete;

    // Every function throws IoError.
    std::uint64_t Size();
    // At most `size` bytes from `offset`; 0 at the end.
    std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size);
    void WriteAtEnd(std::string_view bytes);
    void CutTo(std::uint64_t size);
    // Flushes the file's content to disk.
    void Sync();
    // Cuts the file back to `size` if a signal stops the program.
    InterruptUndo CutBackOnInterrupt(std::uint64_t size);

    // The journal's text (the size a run kept, JournalText), if one is there.
    std::optional<std::string> ReadJournal();
    // Writes the journal, flushed to disk.
    void WriteJournal(std::uint64_t size);
    void RemoveJournal();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The journal's content and its reading back: the same on every system.
std::string JournalText(std::uint64_t size);
std::optional<std::uint64_t> JournalSize(std::string_view text);

}  // namespace korvel
