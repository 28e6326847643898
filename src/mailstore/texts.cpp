/*
 * Maps the numeric error codes of a failed file operation to fixed English phrases, keeping no
 * state between calls.
 */
#include "texts.h"

#include "io_codes.h"

namespace korvel {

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
        case io_code::FileExists:
            return "File exists";
        case io_code::ReadBeyondEnd:
            return "Read beyond end of file";
        case io_code::DiskFull:
            return "Disk full";
        case io_code::InvalidNumericInput:
            return "Invalid numeric input";
        // The number goes into the text because nothing else would tell one unlisted code from
        // another in what the user reads.
        default:
            return "I/O error " + std::to_string(code);
    }
}

}  // namespace korvel
