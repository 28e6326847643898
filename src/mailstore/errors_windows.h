#pragma once

// The DOS-style codes of the file layer from the error codes of Windows
// (GetLastError), for the Windows build's units.

namespace korvel {

// Maps a Windows error code onto an io_code value.
int IoCodeFromWindowsError(unsigned long error);

// Throws IoError for the Windows error code `error`.
[[noreturn]] void ThrowIoErrorFromWindowsError(unsigned long error);

}  // namespace korvel
