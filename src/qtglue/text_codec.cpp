#include "qtglue/text_codec.h"

#include <array>

#include "mailstore/windows1252.h"

namespace korvel {

namespace {

// The code page as UTF-16 units: every Windows-1252 character lies in the
// Basic Multilingual Plane.
const std::array<char16_t, 256>& AnsiTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (std::size_t b = 0; b < t.size(); ++b)
            t[b] = static_cast<char16_t>(Windows1252ToUnicode(static_cast<unsigned char>(b)));
        return t;
    }();
    return table;
}

// Text up to its first NUL.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

QString RowNumberText(std::string_view number) {
    return PathFromBytes(std::string(UpToNul(number)));
}

QString RowFieldText(std::string_view field) { return FromWindows1252(UpToNul(field)); }

QString FromWindows1252(std::string_view bytes) {
    const auto& table = AnsiTable();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return text;
}

}  // namespace korvel
