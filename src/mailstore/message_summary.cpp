#include "message_summary.h"

#include <algorithm>
#include <utility>

#include "file_name_text.h"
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

// Turns a line, read into `field`, into the text from `start` up to the
// line's end or its first NUL, at most the field limit. Works in place, so
// the field keeps the one buffer the line was read into.
void CutTextField(std::string& field, std::size_t start) {
    if (field.size() <= start) {
        field.clear();
        return;
    }
    field.erase(0, start);
    const std::size_t nul = field.find('\0');
    field.resize(std::min({field.size(), nul, kSummaryFieldLimit}));
}

// Characters `begin` to `end` (exclusive) of `text` that exist, NULs included.
void CutFixedField(std::string& text, std::size_t begin, std::size_t end) {
    if (text.size() <= begin) {
        text.clear();
        return;
    }
    text.resize(std::min({end, text.size(), begin + kSummaryFieldLimit}));
    text.erase(0, begin);
}

// The fields from the header lines `reader` gives.
void ReadHeaderFields(TextReader& reader, MessageHeader& header) {
    // Each field is read as its whole line, of which only the first bytes
    // are held, and then cut down to its positions.
    reader.ReadLineInto(header.From, kFromStart + kSummaryFieldLimit);
    CutTextField(header.From, kFromStart);
    reader.ReadLineInto(header.Subject, 0);  // line 2, not used
    reader.ReadLineInto(header.Subject, kSubjectStart + kSummaryFieldLimit);
    CutTextField(header.Subject, kSubjectStart);
    reader.ReadLineInto(header.Date, kDateEnd);
    CutFixedField(header.Date, kDateStart, kDateEnd);
}

}  // namespace

std::size_t MessageNumberLength(std::string_view fileName) {
    std::size_t end = 0;
    for (std::size_t characters = 0; characters < kNumberLength && end < fileName.size();
         ++characters) {
        end += NameCharacterLength(fileName.substr(end));
    }
    return end;
}

std::string MessageFileName(std::string_view number) { return std::string(number) + ".msg"; }

std::string FileNameInTexts(std::string_view fileName) {
    return fileName.empty() ? MessageFileName({}) : std::string(fileName);
}

void ReadMessageSummary(const DirectoryHandle& directory, const std::string& entryName,
                        bool listedAsRegularFile, MessageHeader& header) {
    TextReader reader(directory, entryName, LineEnds::CarriageReturn, listedAsRegularFile);
    ReadHeaderFields(reader, header);
}

void ReadMessageSummary(std::string_view bytes, MessageHeader& header) {
    TextReader reader(bytes, LineEnds::CarriageReturn);
    ReadHeaderFields(reader, header);
}

}  // namespace korvel
