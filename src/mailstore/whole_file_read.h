#pragma once

// What each system's file layer shares when it reads a whole file: the loop
// that reads it in chunks up to a limit.

#include <cstddef>
#include <functional>

#include "file_system.h"

namespace korvel {

// Reads a file through `readSome` (which reads at most `size` bytes into
// `data`, returns how many, 0 at the end, and throws IoError when a read
// fails) into a WholeFile of at most `maxBytes` bytes, with `tooLarge` set
// when there was more. `expected` is the file's size as the system told it,
// to reserve room for.
WholeFile ReadInChunks(std::size_t expected, std::size_t maxBytes,
                       const std::function<std::size_t(char* data, std::size_t size)>& readSome);

}  // namespace korvel
