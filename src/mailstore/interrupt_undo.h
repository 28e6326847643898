#pragma once

// What the program undoes on its way out when Ctrl-C, SIGTERM or SIGHUP (on
// Windows, the console's Ctrl+C, Ctrl+Break and close events) stop it part
// way: the temporary files being written are removed, an mbox being added to
// is cut back to where the adding started (its journal stays for the next
// run, see mailbox_file.h), and the dot-lock taken on it is removed. The file layer records each of
// them here while it is live, in a small table of fixed size, and UndoInterruptedWrites works
// through the table from a signal handler, doing only what a signal handler may: no memory is
// allocated and no lock is taken.
//
// This is the one state of the file layer that belongs to the whole process,
// as a signal does: the table holds system handles and names, no objects.

#include <cstdint>
#include <string_view>

namespace korvel {

// One live entry of the table, forgotten when destroyed. Where the table is
// full, nothing is recorded (the write goes on unguarded: a temporary file
// may then stay behind after a signal, as before the table was there).
class InterruptUndo {
public:
    InterruptUndo() = default;
    ~InterruptUndo() { Forget(); }
    InterruptUndo(InterruptUndo&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    InterruptUndo& operator=(InterruptUndo&& other) noexcept;
    InterruptUndo(const InterruptUndo&) = delete;
    InterruptUndo& operator=(const InterruptUndo&) = delete;

    // Remove the entry `name` of the directory open as `directory` (the
    // POSIX way: a directory's descriptor and a bare name of at most 255
    // bytes).
    static InterruptUndo RemoveEntry(std::intptr_t directory, std::string_view name);
    // Remove the file open as `file` (the Windows way: a handle opened with
    // DELETE access; it is marked for removal, which happens as the process
    // ends and closes it).
    static InterruptUndo RemoveFile(std::intptr_t file);
    // Cut the file open for writing as `file` back to `size` bytes.
    static InterruptUndo CutBack(std::intptr_t file, std::uint64_t size);

    void Forget() noexcept;

private:
    explicit InterruptUndo(int slot) : slot_(slot) {}
    int slot_ = -1;
};

// Undoes every live entry of the table: files cut back first, then
// temporary files removed, then entries (dot-locks) removed. Safe to call
// from a signal handler, and from Windows' console handler thread.
void UndoInterruptedWrites() noexcept;

}  // namespace korvel
