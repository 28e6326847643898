// Print layout: print buffer lines -> the lines written to the printer.
//
// The input's lines (split at LF) are the print buffer; only whether a line
// is empty matters to the layout. The lines written for one copy must be
// exactly those that the layout rules give, worked out here position by
// position: buffer position p is "taken" in order from 0; before taking a
// position that is a positive multiple of 47 (and before position 0: the
// copy's opening) two margin lines are written; a taken position prints as a
// tab and its line when it is position 0 or holds text, and as an empty line
// when it is the first or second of a run of empty positions; the copy ends
// with the tenth empty position after the last one with text, whether the
// buffer holds those empty lines or they lie past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "printing/print_layout.h"

namespace {

enum class Kind { Margin, Text, Empty };
struct Written {
    Kind kind;
    std::size_t index;  // for Text
    bool operator==(const Written&) const = default;
};

class RecordingSink : public korvel::PrintSink {
public:
    explicit RecordingSink(std::size_t limit) : limit_(limit) {}
    void MarginLine() override { Add({Kind::Margin, 0}); }
    void TextLine(std::size_t index) override { Add({Kind::Text, index}); }
    void EmptyLine() override { Add({Kind::Empty, 0}); }
    std::vector<Written> lines;

private:
    void Add(Written w) {
        // A layout that never ends is a failure, not a slow input.
        FUZZ_CHECK(lines.size() < limit_);
        lines.push_back(w);
    }
    std::size_t limit_;
};

std::vector<Written> ExpectedCopy(const std::vector<bool>& empty) {
    const std::size_t count = empty.size();
    std::size_t last = 0;  // last position that prints as text
    for (std::size_t i = 0; i < count; ++i)
        if (!empty[i]) last = i;
    const std::size_t end = last + 1 + 10;  // the closing run of ten empty positions

    std::vector<Written> out;
    std::size_t run = 0;
    for (std::size_t p = 0; p < end; ++p) {
        if (p % korvel::kLinesBetweenMargins == 0) {
            out.push_back({Kind::Margin, 0});
            out.push_back({Kind::Margin, 0});
        }
        if (p == 0 || (p < count && !empty[p])) {
            out.push_back({Kind::Text, p});
            run = 0;
        } else if (++run <= 2) {
            out.push_back({Kind::Empty, 0});
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> buffer(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            buffer.emplace_back();
        } else {
            buffer.back().push_back(static_cast<char>(data[i]));
        }
    }
    if (size == 0) buffer.clear();  // an empty buffer as well as buffers of lines
    std::vector<bool> empty;
    for (const auto& line : buffer) empty.push_back(line.empty());

    korvel::LayoutSource source;
    source.count = buffer.size();
    source.isEmpty = [&](std::size_t i) {
        FUZZ_CHECK(i < buffer.size());
        return buffer[i].empty();
    };
    RecordingSink sink(4 * buffer.size() + 64);
    korvel::LayOutCopy(source, sink);
    const std::vector<Written>& got = sink.lines;

    // The properties the printout shows, each on its own for a clear report.
    FUZZ_CHECK(got.size() >= 5 && got[0].kind == Kind::Margin && got[1].kind == Kind::Margin);
    std::size_t nextText = 0;
    int emptyInRow = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].kind == Kind::Margin) {
            // Margin lines come in pairs.
            FUZZ_CHECK(i + 1 < got.size() && got[i + 1].kind == Kind::Margin);
            ++i;
            continue;
        }
        if (got[i].kind == Kind::Empty) {
            FUZZ_CHECK(++emptyInRow <= 2);
            continue;
        }
        emptyInRow = 0;
        // Every text line of the buffer once, in order, and line 0 always.
        while (nextText < buffer.size() && nextText != 0 && buffer[nextText].empty()) ++nextText;
        FUZZ_CHECK(got[i].index == nextText);
        ++nextText;
    }
    while (nextText < buffer.size() && buffer[nextText].empty()) ++nextText;
    FUZZ_CHECK(nextText >= buffer.size());
    // The copy ends with two empty lines (margin lines may come between and
    // after them, as the count of taken lines goes on through the run).
    std::vector<Kind> printed;
    for (const Written& w : got)
        if (w.kind != Kind::Margin) printed.push_back(w.kind);
    FUZZ_CHECK(printed.size() >= 3 && printed[printed.size() - 1] == Kind::Empty &&
               printed[printed.size() - 2] == Kind::Empty);

    // And exactly the lines the rules give, margin lines included.
    FUZZ_CHECK(got == ExpectedCopy(empty));
    return 0;
}
