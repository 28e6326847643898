#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace korvel {

// A letter's file as the mail writer takes it: its name and bytes, held by
// whoever made it (they must outlive it), and when it was modified, asked
// only when wanted (a letter whose own date cannot be read), as that may
// ask the system.
struct LetterFile {
    std::string_view name;   // the entry's name ("0010.msg"), in the file system's encoding
    std::string_view bytes;  // its content (Windows-1252)
    std::function<std::int64_t()> modified;  // seconds since 1970-01-01 UTC
};

}  // namespace korvel
