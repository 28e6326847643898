/*
 * Constructs IoError with the code's standard text or with the caller's own wording.
 */
#include "errors.h"

#include "texts.h"

namespace korvel {

IoError::IoError(int code) : std::runtime_error(IoErrorText(code)), code_(code) {}

IoError::IoError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}

}  // namespace korvel
