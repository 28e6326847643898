#include <windows.h>

#include "interrupt_undo_system.h"

namespace korvel {

// Runs on the console handler's thread while the program's own threads go
// on: each call acts on a handle the file layer keeps open while the entry
// is live.
void Undo(const UndoStep& step) noexcept {
    const HANDLE file = reinterpret_cast<HANDLE>(step.handle);
    switch (step.kind) {
        case UndoKind::RemoveEntry:
            break;  // Windows removes through the file's handle
        case UndoKind::RemoveFile: {
            FILE_DISPOSITION_INFO disposition{};
            disposition.DeleteFile = TRUE;
            ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                         sizeof disposition);
            break;
        }
        case UndoKind::CutBack: {
            FILE_END_OF_FILE_INFO end{};
            end.EndOfFile.QuadPart = static_cast<LONGLONG>(step.size);
            ::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
            ::FlushFileBuffers(file);
            break;
        }
    }
}

}  // namespace korvel
