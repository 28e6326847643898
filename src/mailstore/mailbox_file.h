#pragma once

// An mbox file that messages are added to at its end, as mail programs
// deliver to one, and the other pieces of a mail folder that only grows.
//
// Adding is all or nothing for each run: the file's size before the first
// message is added is kept in a journal file beside it (".NAME.korvel-undo",
// written and flushed to disk before the mbox is touched) and the file is
// cut back to that size when the adding fails, is given up, or is stopped
// by a signal (interrupt_undo.h). A run stopped by a signal, or killed
// outright, leaves the journal (another of the program's threads may still
// have written after the cut): the next opening finds it and cuts any torn
// tail off before anything else happens, as long as all that follows the kept size is mail
// this program wrote (each of its separator lines names an address in
// meridian.invalid); it refuses to cut anything else.
//
// While it is open the file is locked as mail programs lock an mbox they
// deliver to. POSIX: an fcntl(2) write lock on the whole file and a dot-lock
// "NAME.lock" beside the file (through links, where the file really is),
// made with O_CREAT|O_EXCL and holding the process's number. A dot-lock is
// taken as left behind, and removed, when the process it names is gone, or
// when it is older than 1024 seconds (procmail's default lock timeout).
// Windows: the file is opened sharing reading alone, so no other program may
// write it meanwhile.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "errors.h"
#include "file_system.h"
#include "interrupt_undo.h"

namespace korvel {

// The mbox is held by another program (its lock, or on Windows its share
// mode, stands in the way).
class MailboxLocked : public IoError {
public:
    MailboxLocked() : IoError(io_code::SharingViolation) {}
};

// What follows the size a killed run kept is not all this program's mail,
// so it is not cut off.
class MailboxTornByOthers : public IoError {
public:
    MailboxTornByOthers() : IoError(io_code::GeneralFailure) {}
};

class MailboxHandle;  // the open file, its locks and its journal: one per system

class MailboxAppend {
public:
    // Opens the mbox `name` (a bare name) of `directory` for adding, links
    // followed; when there is none, makes it (readable and writable for
    // the user alone) without following any link. Locks it, then cuts off a
    // torn tail that a killed run left. Throws MailboxLocked, IoError.
    MailboxAppend(const DirectoryHandle& directory, const std::string& name);
    // Cuts the file back to where this run started adding unless Commit
    // made the added messages stay; unlocks.
    ~MailboxAppend();
    MailboxAppend(const MailboxAppend&) = delete;
    MailboxAppend& operator=(const MailboxAppend&) = delete;

    // Calls `visit` with the Message-ID field of each message in the file
    // (as written, spaces around it dropped, folded lines joined; messages
    // without one are passed over). Reads the file in blocks of `block`
    // bytes, holding besides at most a line's first kilobytes. Throws
    // IoError.
    void ForEachMessageId(const std::function<void(std::string_view)>& visit,
                          std::size_t block = 1024 * 1024);

    // Adds `entry` (a whole mbox entry, its separator line first) at the
    // end. Throws IoError; the file is then cut back.
    void Append(std::string_view entry);
    // Writes out and flushes to disk what was added; from then on it stays.
    // Throws IoError; the file is then cut back.
    void Commit();

private:
    void Write();
    void CutBack() noexcept;
    bool OnlyOwnMailFrom(std::uint64_t offset);
    std::unique_ptr<MailboxHandle> file_;
    std::uint64_t start_ = 0;  // the file's size before this run added
    bool adding_ = false;      // the journal is there and the file may be longer
    std::string pending_;
    InterruptUndo undo_;
};

// Calls `visit` with the name of each entry of `directory` but "." and ".."
// (the listing's order). Throws IoError when it cannot be listed.
void ForEachEntryName(const DirectoryHandle& directory,
                      const std::function<void(const std::string&)>& visit);

// True when `directory` has an entry `name` (a bare name) of any kind, a
// symbolic link that leads nowhere included.
bool EntryExists(const DirectoryHandle& directory, const std::string& name);

}  // namespace korvel
