#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// A letter's file as read.
struct LetterFile {
    std::string name;           // the entry's name ("0010.msg"), in the file system's encoding
    std::string bytes;          // its content (Windows-1252)
    std::int64_t modified = 0;  // seconds since 1970-01-01 UTC
};

}  // namespace korvel
