#include "printing/print_layout.h"

namespace korvel {

namespace {

constexpr int kFirstLineCount = 3;
constexpr int kMarginLineCount = kFirstLineCount + kLinesBetweenMargins;  // 50
constexpr int kClosingRun = 10;

void WriteMargin(PrintSink& sink) {
    sink.MarginLine();
    sink.MarginLine();
}

}  // namespace

void LayOutBuffer(const LayoutSource& source, PrintSink& sink) {
    const auto isEmpty = [&source](std::size_t i) {
        return i >= source.count || source.isEmpty(i);
    };

    // One past the last line with text. Empty lines from there on, in the
    // buffer or past its end, are all the same to the layout.
    std::size_t textEnd = source.count;
    while (textEnd > 0 && isEmpty(textEnd - 1)) --textEnd;

    std::size_t index = 0;
    int lineCount = kFirstLineCount;
    int blankRun = 0;
    do {
        blankRun = 0;
        if (lineCount >= kMarginLineCount) {
            WriteMargin(sink);
            lineCount = kFirstLineCount;
        }
        sink.TextLine(index);
        ++index;
        ++lineCount;
        // A run of empty lines: one that text follows goes on until that
        // text, however long; the one after the last text ends the copy
        // after ten empty lines in a row.
        while (isEmpty(index) && (index < textEnd || blankRun < kClosingRun)) {
            ++blankRun;
            ++index;
            if (lineCount == kMarginLineCount) {
                WriteMargin(sink);
                lineCount = kFirstLineCount;
            }
            if (blankRun <= 2) sink.EmptyLine();
            ++lineCount;
        }
    } while (index < textEnd);
}

void LayOutCopy(const LayoutSource& source, PrintSink& sink) {
    WriteMargin(sink);
    LayOutBuffer(source, sink);
}

}  // namespace korvel
