#pragma once

// The DOS-style codes of the file layer from POSIX errno values, for the
// POSIX build's units.

namespace korvel {

// Maps a POSIX errno value onto an io_code value.
int IoCodeFromErrno(int err);

// Throws IoError for the errno value `err`.
[[noreturn]] void ThrowIoErrorFromErrno(int err);

}  // namespace korvel
