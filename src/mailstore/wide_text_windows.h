#pragma once

// Names as the Windows build keeps them (UTF-8) and as the system's wide
// calls take them (UTF-16). A name on disk may hold a UTF-16 unit that is
// half of no pair; it is kept as the three bytes UTF-8 would give that value
// (as WTF-8 does), so that every name listed can be opened again.

#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// `text` as UTF-16, whole: a character above U+FFFF becomes its surrogate
// pair. nullopt when `text` is no such UTF-8 (a stray byte, an overlong
// form, a value past U+10FFFF): no name of the system is spelled so.
std::optional<std::wstring> WideFromUtf8(std::string_view text);

// `text` as UTF-8; a unit that is half of no pair as its own three bytes.
std::string Utf8FromWide(std::wstring_view text);

// Appends the character `c` to `text` as UTF-16: a character above U+FFFF
// as its surrogate pair, any other as its one unit.
void AppendUtf16(std::wstring& text, char32_t c);

}  // namespace korvel
