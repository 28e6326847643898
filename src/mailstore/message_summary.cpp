#include "message_summary.h"

#include <algorithm>

#include "file_system.h"

namespace korvel {

namespace {

// Where the fields start in their lines (counting from 0) and how much of
// each line can matter.
constexpr std::size_t kFromStart = 6;
constexpr std::size_t kSubjectStart = 9;
constexpr std::size_t kDateStart = 10;
constexpr std::size_t kDateEnd = 28;
constexpr std::size_t kNumberLength = 4;

// Characters of `line` from `start` up to its end or its first NUL, at most
// the field limit.
std::string TextField(const std::string& line, std::size_t start) {
    std::string field;
    for (std::size_t i = start; i < line.size() && line[i] != '\0'; ++i) {
        if (field.size() == kSummaryFieldLimit) break;
        field.push_back(line[i]);
    }
    return field;
}

// Characters `begin` to `end` (exclusive) of `text` that exist, NULs included.
std::string FixedField(const std::string& text, std::size_t begin, std::size_t end) {
    if (text.size() <= begin) return {};
    const std::size_t count = std::min({end, text.size(), begin + kSummaryFieldLimit}) - begin;
    return text.substr(begin, count);
}

}  // namespace

TMessageSummary ReadMessageSummary(const std::string& entryName, const std::string& directory) {
    std::string from;
    std::string subject;
    std::string date;
    {
        TextReader reader(JoinPath(directory, entryName));
        // Only the first bytes of each line can reach a field; the rest of a
        // line is read past without being held.
        from = reader.ReadLine(kFromStart + kSummaryFieldLimit);
        reader.ReadLine(0);
        subject = reader.ReadLine(kSubjectStart + kSummaryFieldLimit);
        date = reader.ReadLine(kDateEnd);
    }
    TMessageSummary summary;
    summary.Number = FixedField(entryName, 0, kNumberLength);
    summary.From = TextField(from, kFromStart);
    summary.Subject = TextField(subject, kSubjectStart);
    summary.Date = FixedField(date, kDateStart, kDateEnd);
    return summary;
}

std::string MessageFileName(const std::string& number) { return number + ".msg"; }

}  // namespace korvel
