#include "errors.h"

#include <cerrno>

namespace korvel {

IoError::IoError(int code) : std::runtime_error(IoErrorText(code)), code_(code) {}

IoError::IoError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}

std::string IoErrorText(int code) {
    switch (code) {
        case io_code::FileNotFound:
            return "File not found";
        case io_code::InvalidFilename:
            return "Invalid filename";
        case io_code::TooManyOpenFiles:
            return "Too many open files";
        case io_code::AccessDenied:
            return "File access denied";
        case io_code::ReadBeyondEnd:
            return "Read beyond end of file";
        case io_code::DiskFull:
            return "Disk full";
        case io_code::InvalidNumericInput:
            return "Invalid numeric input";
        default:
            return "I/O error " + std::to_string(code);
    }
}

int IoCodeFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return io_code::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return io_code::InvalidFilename;
        case EMFILE:
        case ENFILE:
            return io_code::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ENXIO:  // opening a socket: refused like any other non-file
            return io_code::AccessDenied;
        case ENOSPC:
#if defined(EDQUOT)
        case EDQUOT:
#endif
            return io_code::DiskFull;
        case EROFS:
            return io_code::WriteProtected;
        case EBUSY:
        case ETXTBSY:
            return io_code::SharingViolation;
        case EIO:
            return io_code::DeviceError;
        case ELOOP:
            return io_code::CannotResolveName;
        default:
            return io_code::GeneralFailure;
    }
}

void ThrowIoErrorFromErrno(int err) { throw IoError(IoCodeFromErrno(err)); }

}  // namespace korvel
