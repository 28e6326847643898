#pragma once

#include <cstdint>

namespace korvel {

// Windows-1252, the 8-bit code page the game client writes its mail in.
// Returns the Unicode code point of a byte, or 0xFFFD for the five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t Windows1252ToUnicode(unsigned char byte);

}  // namespace korvel
