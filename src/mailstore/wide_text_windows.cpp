/*
 * Converts names between UTF-8 and UTF-16 by decoding one code point at a time and encoding it
 * again. Going to UTF-16, malformed input yields no result at all rather than a partial name, and
 * AppendUtf16 writes each decoded value. Going back, no input is refused: a surrogate without its
 * partner is encoded like any other unit.
 */
#include "wide_text_windows.h"

namespace korvel {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

}  // namespace

std::optional<std::wstring> WideFromUtf8(std::string_view text) {
    static_assert(sizeof(wchar_t) == 2, "the wide calls take UTF-16");
    std::wstring wide;
    // Enough for the whole result: no sequence yields more units than it has bytes, four bytes
    // giving two.
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07u;
            least = 0x10000;
        } else {
            return std::nullopt;
        }
        // Must precede the loop below, which reads up to text[i + length - 1]; a sequence cut off
        // by the end of the text is rejected here.
        if (text.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (!IsContinuation(b)) return std::nullopt;
            c = (c << 6) | (b & 0x3Fu);
        }
        // The lead byte alone does not exclude overlong forms or values too high: E0 80 80 decodes
        // to 0, below 0x800, and F4 90 80 80 to 0x110000.
        if (c < least || c > 0x10FFFF) return std::nullopt;
        // A surrogate standing alone in a name on disk comes back here as it
        // was listed.
        AppendUtf16(wide, c);
        i += length;
    }
    return wide;
}

void AppendUtf16(std::wstring& text, char32_t c) {
    if (c >= 0x10000) {
        // The 20 bits left after the subtraction are split in halves: U+1F600 gives 0xF600, hence
        // D83D and DE00.
        const char32_t v = c - 0x10000;
        text.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
        text.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
    } else {
        text.push_back(static_cast<wchar_t>(c));
    }
}

std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        // A high surrogate at the end, or one followed by no low surrogate, keeps its value and
        // takes the three-byte branch below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace korvel
