#pragma once

// The DOS-style codes of the file layer's errors: what IoError carries, and
// what the user's texts (texts.h) and each system's own error codes
// (errors_posix.h, errors_windows.h) are told in.

namespace korvel::io_code {

inline constexpr int FileNotFound = 2;
inline constexpr int InvalidFilename = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int WriteProtected = 19;
inline constexpr int GeneralFailure = 31;
inline constexpr int SharingViolation = 32;
inline constexpr int FileExists = 80;
inline constexpr int ReadBeyondEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int InvalidNumericInput = 106;
inline constexpr int DeviceError = 1117;
inline constexpr int CannotResolveName = 1921;

}  // namespace korvel::io_code
