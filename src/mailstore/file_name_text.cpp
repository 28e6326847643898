/*
 * Reads file names one UTF-8 character at a time and compares them ignoring ASCII case. Decoding
 * relies on the length check, which accepts only complete, valid sequences and otherwise answers
 * 1, so a caller stepping by the length always moves on.
 */
#include "file_name_text.h"

namespace korvel {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace

std::size_t NameCharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 1;
    }
    if (text.size() < length) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only the second byte has the narrowed range; later ones span 80 to BF.
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 1;
    }
    return length;
}

char32_t DecodeNameCharacter(std::string_view text, std::size_t& length) {
    length = NameCharacterLength(text);
    const auto lead = static_cast<unsigned char>(text[0]);
    if (length == 1) return lead < 0x80 ? char32_t{lead} : kReplacementCharacter;
    // The lead byte's payload: 5, 4 or 3 bits for sequences of 2, 3 or 4.
    char32_t c = lead & (0x7Fu >> length);
    // Each further byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
    return c;
}

// Independent of the locale, unlike tolower, and leaves bytes of multibyte characters unchanged.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

}  // namespace korvel
