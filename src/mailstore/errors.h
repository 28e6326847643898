#pragma once

#include <stdexcept>
#include <string>

#include "io_codes.h"

namespace korvel {

// A failed user-level precondition ("Select the message to delete"). The
// message is shown to the user as it stands, followed by a full stop.
class GeneralError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation. Carries a DOS-style error code (io_code) and the
// text the user sees for it ("File not found", "I/O error 32", ...).
class IoError : public std::runtime_error {
public:
    explicit IoError(int code);
    // The same failure told in a command's own words.
    IoError(int code, const std::string& text);
    int Code() const noexcept { return code_; }

private:
    int code_;
};

}  // namespace korvel
