#include <fcntl.h>
#include <unistd.h>

#include "interrupt_undo_system.h"

namespace korvel {

// unlinkat(2) and ftruncate(2) are async-signal-safe.
void Undo(const UndoStep& step) noexcept {
    const int fd = static_cast<int>(step.handle);
    switch (step.kind) {
        case UndoKind::RemoveEntry:
            (void)::unlinkat(fd, step.name.data(), 0);
            break;
        case UndoKind::RemoveFile:
            break;  // POSIX removes by name
        case UndoKind::CutBack:
            (void)::ftruncate(fd, static_cast<off_t>(step.size));
            break;
    }
}

}  // namespace korvel
