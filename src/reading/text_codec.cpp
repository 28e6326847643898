/*
 * Converts between Qt strings and bytes in two separate ways. Message text goes through a
 * Windows-1252 table, one byte to one UTF-16 unit, and what has no byte there becomes '?' on the
 * way back. File paths use Qt's own file name encoding instead and never touch the table.
 */
#include "reading/text_codec.h"

#include <QFile>

#include <array>

#include "mailstore/ansi_text.h"

namespace korvel {

namespace {

// The code page as UTF-16 units: every Windows-1252 character lies in the
// Basic Multilingual Plane.
const std::array<char16_t, 256>& AnsiTable() {
    // Built on the first call and shared by both directions afterwards.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = static_cast<char16_t>(Windows1252ToUnicode(static_cast<unsigned char>(b)));
        return t;
    }();
    return table;
}

}  // namespace

QString FromAnsi(std::string_view bytes) {
    const auto& table = AnsiTable();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    // The string starts uninitialised, so this loop has to fill every unit. The cast to unsigned
    // char keeps bytes from 0x80 up from becoming negative indexes.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return text;
}

std::string ToAnsi(const QString& text) {
    const auto& table = AnsiTable();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        char byte = '?';
        // A character outside the Basic Multilingual Plane is one '?'.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // In these ranges the byte equals the character, so U+00E9 becomes 0xE9 without a search.
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            byte = static_cast<char>(unit);
        } else if (unit != 0xFFFD) {
            // Only bytes 0x80 to 0x9F differ from Unicode: the euro sign, U+20AC, is found at
            // 0x80. A unit not found, such as a surrogate, stays '?'.
            for (int b = 0x80; b < 0xA0; ++b) {
                if (table[b] == unit) {
                    byte = static_cast<char>(b);
                    break;
                }
            }
        }
        bytes.push_back(byte);
    }
    return bytes;
}

QString PathFromBytes(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string PathToBytes(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace korvel
