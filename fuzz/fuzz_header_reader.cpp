// Header reader: the bytes of one message file -> the fields of its row.
//
// The input is written to a file whose name is one of a few message names
// (chosen by the input's length) and read back as the scan reads it: the
// header fields with ReadMessageSummary, the number from the name with
// MessageNumberLength. They must be the ones the header rules give for those
// bytes, computed here directly from them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "mailstore/file_system.h"
#include "mailstore/message_summary.h"

namespace {

// The first four lines of a file by the text rules: a line ends at CR, an LF
// straight after the CR belongs to the line end, 0x1A ends the text, missing
// lines are empty.
std::vector<std::string> HeaderLines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < bytes.size() && lines.size() <= 4; ++i) {
        const char c = bytes[i];
        if (c == '\x1a') break;
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    lines.resize(4);
    return lines;
}

std::string UpToNul(const std::string& line, std::size_t from) {
    std::string field;
    for (std::size_t i = from; i < line.size() && line[i] != '\0' && field.size() < 50; ++i)
        field.push_back(line[i]);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each name with its number: the first four characters, in UTF-8.
    static const char* const kNames[][2] = {{"0042.msg", "0042"},
                                            {"7.msg", "7.ms"},
                                            {"ab.MSG", "ab.M"},
                                            {"12345.msg", "1234"},
                                            {"\xe9t\xe9\x80.msg", "\xe9t\xe9\x80"},
                                            {"\xc3\xa9"
                                             "123.msg",
                                             "\xc3\xa9"
                                             "123"}};
    constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];
    const std::string name = kNames[size % kNameCount][0];
    const std::string number = kNames[size % kNameCount][1];
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static const korvel::DirectoryHandle directory =
        korvel::DirectoryHandle::Open(korvel::fuzz::ScratchDirectory());
    korvel::fuzz::WriteFile(korvel::fuzz::ScratchDirectory() + "/" + name, bytes);

    korvel::MessageHeader header;
    korvel::ReadMessageSummary(directory, name, false, header);

    FUZZ_CHECK(header.From.size() <= 50 && header.Subject.size() <= 50 && header.Date.size() <= 50);
    FUZZ_CHECK(name.substr(0, korvel::MessageNumberLength(name)) == number);
    FUZZ_CHECK(header.From.find('\0') == std::string::npos);
    FUZZ_CHECK(header.Subject.find('\0') == std::string::npos);

    const std::vector<std::string> lines = HeaderLines(bytes);
    FUZZ_CHECK(header.From == UpToNul(lines[0], 6));
    FUZZ_CHECK(header.Subject == UpToNul(lines[2], 9));
    FUZZ_CHECK(header.Date == (lines[3].size() > 10 ? lines[3].substr(10, 18) : std::string()));
    return 0;
}
