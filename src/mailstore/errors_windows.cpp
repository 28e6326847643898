/*
 * Translates Windows error codes into the codes of io_code, the counterpart of the errno mapping
 * in the POSIX build. Several causes share one code, so an IoError does not tell which Windows
 * error lay behind it.
 */
#include "errors_windows.h"

#include <windows.h>

#include "errors.h"

namespace korvel {

int IoCodeFromWindowsError(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_DRIVE:
        // A drive with no medium in it counts as a missing file, as a drive that does not exist
        // does.
        case ERROR_NOT_READY:
        // The file is already marked for deletion and goes when its last handle closes, so it is
        // treated as gone.
        case ERROR_DELETE_PENDING:
            return io_code::FileNotFound;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        case ERROR_FILENAME_EXCED_RANGE:
            return io_code::InvalidFilename;
        case ERROR_TOO_MANY_OPEN_FILES:
            return io_code::TooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_ACCESS:
        case ERROR_CANNOT_MAKE:
            return io_code::AccessDenied;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return io_code::FileExists;
        case ERROR_WRITE_PROTECT:
            return io_code::WriteProtected;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        // Windows refuses to truncate a file while a mapping of it is open, which is another form
        // of being in use.
        case ERROR_USER_MAPPED_FILE:
            return io_code::SharingViolation;
        case ERROR_HANDLE_EOF:
            return io_code::ReadBeyondEnd;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return io_code::DiskFull;
        case ERROR_IO_DEVICE:
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
            return io_code::DeviceError;
        case ERROR_CANT_RESOLVE_FILENAME:
        case ERROR_CANT_ACCESS_FILE:
            return io_code::CannotResolveName;
        default:
            // Unlisted errors, and 0 as well, end up as code 31.
            return io_code::GeneralFailure;
    }
}

void ThrowIoErrorFromWindowsError(unsigned long error) {
    throw IoError(IoCodeFromWindowsError(error));
}

}  // namespace korvel
