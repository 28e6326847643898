#pragma once

#include <stdexcept>
#include <string>

namespace korvel {

// A failed user-level precondition ("Select the message to delete"). The
// message is shown to the user as it stands, followed by a full stop.
class GeneralError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation. Carries a DOS-style error code and the text the
// user sees for it ("File not found", "I/O error 32", ...).
class IoError : public std::runtime_error {
public:
    explicit IoError(int code);
    // The same failure told in a command's own words.
    IoError(int code, const std::string& text);
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// DOS-style codes used by the file layer.
namespace io_code {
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
}  // namespace io_code

// Maps a POSIX errno value onto a DOS-style code.
int IoCodeFromErrno(int err);

// Throws IoError for the current errno.
[[noreturn]] void ThrowIoErrorFromErrno(int err);

}  // namespace korvel
