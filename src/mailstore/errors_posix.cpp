/*
 * Translates errno values into the codes of io_code, so that callers above the file layer handle
 * the same small set on each system. Several causes share one code, so the original errno cannot
 * be recovered from an IoError.
 */
#include "errors_posix.h"

#include <cerrno>

#include "errors.h"

namespace korvel {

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
        // Not every system defines EDQUOT. A spent quota is reported like a full disk.
        case EDQUOT:
#endif
            return io_code::DiskFull;
        case EROFS:
            return io_code::WriteProtected;
        case EEXIST:
            return io_code::FileExists;
        case EBUSY:
        case ETXTBSY:
            return io_code::SharingViolation;
        case EIO:
            return io_code::DeviceError;
        case ELOOP:
            return io_code::CannotResolveName;
        default:
            // Any other value, 0 included, becomes code 31, so no errno is left without a code.
            return io_code::GeneralFailure;
    }
}

void ThrowIoErrorFromErrno(int err) { throw IoError(IoCodeFromErrno(err)); }

}  // namespace korvel
