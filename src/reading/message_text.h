#pragma once

// How the bytes of a message file become the text of the message pane.
// Plain C++: no toolkit types.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

// Largest message file the message pane takes, in bytes; a larger file is
// refused with "Text exceeds memo capacity". Real letters are a few
// kilobytes; 1 MiB still shows, wraps and fills the print buffer in well
// under a second (measured by korvel_bench_reading), so the window stays
// responsive. The limit counts the file's bytes, so a huge file is never
// read whole.
inline constexpr std::size_t kMemoCapacityBytes = 1024 * 1024;

// Caret notation, as the pane and the command line show a control
// character: below U+0020 and DEL, which are the controls, "^" and a letter
// ("^@" to "^_", "^?" for DEL), plain characters that every font has and
// that send a terminal no command.
constexpr bool ShownInCaretNotation(char32_t c) { return c < 0x20 || c == 0x7F; }
constexpr char16_t CaretLetter(char32_t control) {
    return control == 0x7F ? u'?' : static_cast<char16_t>(control + 0x40);
}

// What the pane shows for one byte of a line (never asked for the line ends
// CR and LF nor for the zero byte, which ends the text):
// - TAB stays a tab;
// - the other C0 controls, 0x1A included, show in caret notation ("^A" to
//   "^_", 0x1A as "^Z"), DEL as "^?": plain characters that every font has;
// - the five bytes Windows-1252 leaves undefined show as U+FFFD;
// - every other byte is its Windows-1252 character.
std::u16string DisplayForm(unsigned char byte);

// The pane text of a whole message file, as UTF-16 with '\n' ending each
// line: CR, LF and CR LF each end a line (LF CR ends two), the first zero
// byte ends the text, and every other byte is shown by DisplayForm.
std::u16string MessageDisplayText(std::string_view fileBytes);

}  // namespace korvel
