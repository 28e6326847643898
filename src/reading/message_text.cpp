/*
 * Turns message bytes into pane text in one pass: the loop itself handles line ends and the zero
 * byte, and looks up the rest in a table filled once through DisplayForm.
 */
#include "reading/message_text.h"

#include <array>

#include "mailstore/windows1252.h"

namespace korvel {

std::u16string DisplayForm(unsigned char byte) {
    // Must precede the caret test: tab is 0x09, below 0x20, and would become 0x09 + 0x40 = 0x49,
    // "^I".
    if (byte == '\t') return u"\t";
    if (ShownInCaretNotation(byte)) return {u'^', CaretLetter(byte)};
    // Every character of the code page lies in the Basic Multilingual Plane.
    return {static_cast<char16_t>(Windows1252ToUnicode(byte))};
}

std::u16string MessageDisplayText(std::string_view fileBytes) {
    static const auto forms = [] {
        std::array<std::u16string, 256> table;
        for (std::size_t b = 0; b < table.size(); ++b)
            table[b] = DisplayForm(static_cast<unsigned char>(b));
        return table;
    }();

    std::u16string text;
    // Only a starting size, since a caret form adds two units for one byte.
    text.reserve(fileBytes.size());
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(fileBytes[i]);
        if (byte == 0) break;
        if (byte == '\r') {
            text.push_back(u'\n');
            // Skips the LF of a pair, so "a\r\nb" gives "a\nb"; the bounds test covers a final CR.
            if (i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') ++i;
        } else if (byte == '\n') {
            text.push_back(u'\n');
        } else {
            const std::u16string& form = forms[byte];
            if (form.size() == 1)
                text.push_back(form.front());
            else
                text += form;
        }
    }
    return text;
}

}  // namespace korvel
