#include "reading/message_text.h"

#include "mailstore/ansi_text.h"

namespace korvel {

char32_t DisplayCharacter(unsigned char byte) {
    if (byte == '\t') return U'\t';
    if (byte < 0x20) return U'\u2400' + byte;
    if (byte == 0x7F) return U'\u2421';
    return Windows1252ToUnicode(byte);
}

std::u16string MessageDisplayText(std::string_view fileBytes) {
    // Every character of the code page and every control picture lies in the
    // Basic Multilingual Plane: one UTF-16 unit per byte.
    char16_t table[256];
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<char16_t>(DisplayCharacter(static_cast<unsigned char>(b)));

    std::u16string text;
    text.reserve(fileBytes.size());
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(fileBytes[i]);
        if (byte == 0) break;
        if (byte == '\r') {
            text.push_back(u'\n');
            if (i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') ++i;
        } else if (byte == '\n') {
            text.push_back(u'\n');
        } else {
            text.push_back(table[byte]);
        }
    }
    return text;
}

}  // namespace korvel
