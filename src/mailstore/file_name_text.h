#pragma once

// File names as text. Names are in the file system's encoding, UTF-8, and
// are read a character at a time the way the window shows them: a byte that
// starts no complete, valid sequence stands alone, as U+FFFD. Where the
// layer ignores letter case in names, it is the case of ASCII letters only.

#include <cstddef>
#include <string_view>

namespace korvel {

// The length in bytes of the character that starts `text` (not empty): the
// length of its UTF-8 sequence, or 1 for a byte that starts no complete,
// valid one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t NameCharacterLength(std::string_view text);

// The character that starts `text` (not empty), U+FFFD for a byte that
// starts no complete, valid sequence; `length` gets its length in bytes.
char32_t DecodeNameCharacter(std::string_view text, std::size_t& length);

// `c` in lower case when it is an ASCII capital letter; otherwise `c`.
char AsciiLower(char c);

// Whether `a` and `b` are the same bytes but for the case of ASCII letters.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace korvel
