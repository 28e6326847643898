#include "cli/letter_text.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>

#include "reading/message_loader.h"
#include "reading/message_text.h"

namespace korvel {

namespace {

bool IsDashedLine(QStringView line) {
    if (line.isEmpty()) return false;
    for (const QChar c : line)
        if (c != u'-') return false;
    return true;
}

// How a byte of a letter shows in its mail, as UTF-8: the pane's form.
struct Utf8Form {
    std::array<char, 3> bytes{};
    unsigned char size = 0;
};

const std::array<Utf8Form, 256>& Utf8Forms() {
    static const std::array<Utf8Form, 256> forms = [] {
        std::array<Utf8Form, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b) {
            Utf8Form& form = table[b];
            // Every form is one or two characters of the Basic Multilingual
            // Plane; the two-character ones (caret notation) are ASCII.
            for (const char16_t c : DisplayForm(static_cast<unsigned char>(b))) {
                if (c < 0x80) {
                    form.bytes[form.size++] = static_cast<char>(c);
                } else if (c < 0x800) {
                    form.bytes[form.size++] = static_cast<char>(0xC0 | (c >> 6));
                    form.bytes[form.size++] = static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    form.bytes[form.size++] = static_cast<char>(0xE0 | (c >> 12));
                    form.bytes[form.size++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    form.bytes[form.size++] = static_cast<char>(0x80 | (c & 0x3F));
                }
            }
        }
        return table;
    }();
    return forms;
}

// Appends `bytes` as UTF-8 to `out`, each byte in its form.
void AppendText(std::string& out, std::string_view bytes) {
    const auto& forms = Utf8Forms();
    for (const char b : bytes) {
        const Utf8Form& form = forms[static_cast<unsigned char>(b)];
        out.append(form.bytes.data(), form.size);
    }
}

// The same for a body: every CR, LF and CR LF ends a line, written as LF.
void AppendBody(std::string& out, std::string_view bytes) {
    const auto& forms = Utf8Forms();
    out.reserve(out.size() + bytes.size() + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A run of characters that stand as they are, at once.
        std::size_t plain = i;
        while (plain < bytes.size() &&
               ((bytes[plain] >= 0x20 && bytes[plain] < 0x7F) || bytes[plain] == '\t'))
            ++plain;
        if (plain > i) {
            out.append(bytes.substr(i, plain - i));
            i = plain - 1;
            continue;
        }
        const char b = bytes[i];
        if (b == '\r') {
            out += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (b == '\n') {
            out += '\n';
        } else {
            const Utf8Form& form = forms[static_cast<unsigned char>(b)];
            out.append(form.bytes.data(), form.size);
        }
    }
}

// A line of the letter: its characters and where the next one starts.
struct Line {
    std::string_view text;
    std::size_t next = 0;
};

// The line starting at `start` (past the end: an empty one).
Line LineAt(std::string_view bytes, std::size_t start, bool lineFeedEnds) {
    for (std::size_t i = start; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            const bool pair = i + 1 < bytes.size() && bytes[i + 1] == '\n';
            return {bytes.substr(start, i - start), i + 1 + (pair ? 1 : 0)};
        }
        if (c == '\n' && lineFeedEnds) return {bytes.substr(start, i - start), i + 1};
    }
    start = std::min(start, bytes.size());
    return {bytes.substr(start), bytes.size()};
}

// Characters `begin` up to `end` of a line, up to its first NUL.
std::string_view Field(std::string_view line, std::size_t begin,
                       std::size_t end = std::string_view::npos) {
    if (line.size() <= begin) return {};
    line = line.substr(begin, end == std::string_view::npos ? end : end - begin);
    return line.substr(0, line.find('\0'));
}

bool IsDashed(std::string_view line) {
    return !line.empty() && line.find_first_not_of('-') == std::string_view::npos;
}

}  // namespace

LetterParts ReadLetterParts(std::string_view bytes) {
    LetterParts parts;
    const std::size_t firstEnd = bytes.find_first_of("\r\n");
    const bool lineFeedEnds = firstEnd != std::string_view::npos && bytes[firstEnd] == '\n';
    // The header lines as the list reads them: a 0x1A ends their text.
    const std::string_view readable = bytes.substr(0, bytes.find('\x1A'));
    constexpr int kHeaderLines = 5;
    std::string_view lines[kHeaderLines];
    std::size_t after[kHeaderLines] = {};  // where the line after each starts
    std::size_t next = 0;
    for (int i = 0; i < kHeaderLines; ++i) {
        const Line line = LineAt(bytes, next, lineFeedEnds);
        const std::size_t begin = std::min(next, readable.size());
        lines[i] = readable.substr(begin, std::min(line.text.size(), readable.size() - begin));
        after[i] = next = line.next;
    }
    constexpr std::size_t kFromStart = 6;
    constexpr std::size_t kToStart = 4;
    constexpr std::size_t kSubjectStart = 9;
    constexpr std::size_t kDateStart = 10;
    constexpr std::size_t kDateEnd = 28;
    AppendText(parts.from, Field(lines[0], kFromStart));
    AppendText(parts.subject, Field(lines[2], kSubjectStart));
    AppendText(parts.date, Field(lines[3], kDateStart, kDateEnd));

    const bool dashed = IsDashed(lines[4]);
    parts.hasHeader =
        dashed || (lines[0].starts_with("From: ") && lines[1].starts_with("To: ") &&
                   lines[2].starts_with("Subject: ") && lines[3].starts_with("Date: "));
    if (parts.hasHeader) {
        std::string_view names = Field(lines[1], kToStart);
        for (;;) {
            const std::size_t comma = names.find(',');
            AppendText(parts.to.emplace_back(), names.substr(0, comma));
            if (comma == std::string_view::npos) break;
            names.remove_prefix(comma + 1);
        }
    }
    const std::size_t bodyStart = dashed ? after[4] : parts.hasHeader ? after[3] : 0;
    AppendBody(parts.body, bytes.substr(std::min(bodyStart, bytes.size())));
    return parts;
}

LetterFields ReadLetterFields(const std::string& bytes) {
    LetterFields fields;
    const QString text = MessagePaneText(bytes);
    // The first five lines, found where they lie; `next` is where the line
    // after them starts (past the end when there is none).
    constexpr int kHeaderLines = 5;
    QStringView lines[kHeaderLines];
    qsizetype next = 0;
    for (QStringView& line : lines) {
        if (next > text.size()) break;
        qsizetype end = text.indexOf(u'\n', next);
        if (end < 0) end = text.size();
        line = QStringView(text).sliced(next, end - next);
        next = end + 1;
    }
    fields.hasHeaderBlock = IsDashedLine(lines[4]);
    if (!fields.hasHeaderBlock) {
        fields.body = text;
        return fields;
    }
    fields.from = lines[0].mid(6).toString();
    fields.to = lines[1].mid(4).toString();
    fields.subject = lines[2].mid(9).toString();
    fields.date = lines[3].mid(10, 18).toString();
    fields.body = next <= text.size() ? text.sliced(next) : QString();
    return fields;
}

}  // namespace korvel
