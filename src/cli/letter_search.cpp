#include "cli/letter_search.h"

#include <QChar>

#include <string>

#include "reading/message_text.h"

namespace korvel {

namespace {

// The folded form of what the pane shows for each byte: one or two UTF-16
// units, every one in the Basic Multilingual Plane.
struct FoldedForm {
    std::array<char16_t, 2> units{};
    std::size_t size = 0;
};

const std::array<FoldedForm, 256>& FoldedForms() {
    static const std::array<FoldedForm, 256> forms = [] {
        std::array<FoldedForm, 256> table;
        for (std::size_t b = 0; b < table.size(); ++b) {
            const std::u16string shown = DisplayForm(static_cast<unsigned char>(b));
            for (const char16_t unit : shown)
                table[b].units[table[b].size++] = QChar(unit).toCaseFolded().unicode();
        }
        return table;
    }();
    return forms;
}

// A line of the letter's text: where its bytes lie.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool present = false;
};

bool IsDashedLine(std::string_view line) {
    return !line.empty() && line.find_first_not_of('-') == std::string_view::npos;
}

}  // namespace

LetterSearch::LetterSearch(const QString& needle) {
    needle_.reserve(static_cast<std::size_t>(needle.size()));
    for (const QChar c : needle) needle_.push_back(c.toCaseFolded().unicode());
    // For each length of a partial match, the longest proper prefix of the
    // needle that is also a suffix of it.
    fallback_.assign(needle_.size(), 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < needle_.size(); ++i) {
        while (k > 0 && needle_[i] != needle_[k]) k = fallback_[k - 1];
        if (needle_[i] == needle_[k]) ++k;
        fallback_[i] = k;
    }
}

bool LetterSearch::HoldsIn(std::string_view bytes, std::size_t skip) const {
    const std::size_t length = needle_.size();
    if (length == 0) return false;
    const auto& forms = FoldedForms();
    std::size_t matched = 0;
    const auto feed = [&](char16_t unit) {
        if (skip > 0) {
            --skip;
            return false;
        }
        while (matched > 0 && needle_[matched] != unit) matched = fallback_[matched - 1];
        if (needle_[matched] == unit && ++matched == length) return true;
        return false;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' || byte == '\n') {
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            if (feed(u'\n')) return true;
            continue;
        }
        const FoldedForm& form = forms[byte];
        if (feed(form.units[0])) return true;
        if (form.size == 2 && feed(form.units[1])) return true;
    }
    return false;
}

bool LetterSearch::Holds(std::string_view bytes, LetterFieldSet fields) const {
    // The pane's text ends at the first zero byte.
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    // The first five lines, and where the line after them starts (none when
    // the text ends within them).
    constexpr std::size_t kHeaderLines = 5;
    Line lines[kHeaderLines];
    std::size_t next = 0;
    bool more = true;
    for (Line& line : lines) {
        if (!more) break;
        std::size_t end = next;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        line = {next, end, true};
        if (end == text.size()) {
            more = false;
            next = end;
        } else {
            next = end + 1;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        }
    }
    const auto of = [&](const Line& line) {
        return text.substr(line.begin, line.end - line.begin);
    };
    const bool headerBlock = lines[4].present && IsDashedLine(of(lines[4]));
    if (!headerBlock) return fields.Has(SearchField::Text) && HoldsIn(text, 0);
    return (fields.Has(SearchField::From) && HoldsIn(of(lines[0]), 6)) ||
           (fields.Has(SearchField::To) && HoldsIn(of(lines[1]), 4)) ||
           (fields.Has(SearchField::Subject) && HoldsIn(of(lines[2]), 9)) ||
           (fields.Has(SearchField::Text) && more && HoldsIn(text.substr(next), 0));
}

}  // namespace korvel
