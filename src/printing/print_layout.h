#pragma once

// The line layout of one printed copy of the print buffer. Plain C++: the
// layout only decides which lines are written; a sink writes them.

#include <cstddef>
#include <functional>

namespace korvel {

// Receives the lines of a copy in order.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    // A line holding a single tab: prints as a blank line.
    virtual void MarginLine() = 0;
    // A tab followed by buffer line `index` (may lie past the buffer's end,
    // then it is empty: only for index 0 of an empty buffer).
    virtual void TextLine(std::size_t index) = 0;
    // A line without any character.
    virtual void EmptyLine() = 0;
};

// The buffer as the layout sees it: how many lines it has and whether the
// line at an index below that count is empty. Lines past the end are empty.
struct LayoutSource {
    std::size_t count = 0;
    std::function<bool(std::size_t)> isEmpty;
};

// After this many lines taken from the buffer (printed or folded away), two
// margin lines are written.
inline constexpr int kLinesBetweenMargins = 47;

// Lays out the buffer (without the two opening margin lines):
// - every non-empty line, and line 0 even when empty, is written as a text
//   line (a tab, then the line);
// - a run of empty lines prints as at most two empty lines, but every line of
//   the run counts towards the margin lines;
// - two margin lines follow every 47 lines taken from the buffer;
// - the layout ends with the run of empty lines after the buffer's last line
//   with text, after ten empty lines in a row, whether they lie in the
//   buffer or past its end. A run that text follows never ends it, however
//   long.
void LayOutBuffer(const LayoutSource& source, PrintSink& sink);

// One whole copy: two margin lines, then LayOutBuffer.
void LayOutCopy(const LayoutSource& source, PrintSink& sink);

}  // namespace korvel
