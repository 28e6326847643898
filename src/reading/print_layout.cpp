#include "reading/print_layout.h"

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
        // A run of empty lines: inside the buffer it goes on until the next
        // text; once it reaches past the last line it ends the copy after
        // ten empty lines in a row.
        while (isEmpty(index) && (index < source.count || blankRun < kClosingRun)) {
            ++blankRun;
            ++index;
            if (lineCount == kMarginLineCount) {
                WriteMargin(sink);
                lineCount = kFirstLineCount;
            }
            if (blankRun <= 2) sink.EmptyLine();
            ++lineCount;
        }
    } while (index < source.count);
}

void LayOutCopy(const LayoutSource& source, PrintSink& sink) {
    WriteMargin(sink);
    LayOutBuffer(source, sink);
}

}  // namespace korvel
