/*
 * Keeps the print lines either ready or as a function still to be run. Reading through Line or
 * Lines goes by way of Content, which runs a waiting function once and keeps its result.
 * FillFromLayout supplies such a function, wrapping first at the view's width and then at the
 * buffer's.
 */
#include "reading/print_buffer.h"

#include "qtglue/pixel_font.h"
#include "reading/text_wrap.h"
#include "reading/texts.h"

namespace korvel {

void TPrintBuffer::ReplaceWith(QStringList lines, QString source) {
    // A function left waiting here would overwrite the new lines at the next read.
    pending_ = nullptr;
    lines_ = std::move(lines);
    source_ = std::move(source);
}

void TPrintBuffer::ReplaceWithDeferred(std::function<QStringList()> produce, QString source) {
    lines_.clear();
    pending_ = std::move(produce);
    source_ = std::move(source);
}

QString TPrintBuffer::Line(qsizetype index) const {
    const QStringList& lines = Content();
    return index >= 0 && index < lines.size() ? lines.at(index) : QString();
}

const QStringList& TPrintBuffer::Content() const {
    if (pending_) {
        // Taken out of the member before it runs, so the captured layout is freed once the lines
        // exist.
        auto produce = std::move(pending_);
        pending_ = nullptr;
        lines_ = produce();
    }
    return lines_;
}

QFont BufferFont() { return PixelFont(QStringLiteral("Times New Roman"), kBufferFontPixelSize); }

// 630 - 2 * 4 = 622 pixels.
qreal BufferLineWidth() { return kBufferAreaWidth - 2 * kBufferDocumentMargin; }

QFont PaneFont() { return PixelFont(QStringLiteral("Times New Roman"), kPaneFontPixelSize); }

TextViewLayout PaneLayout(const QString& text, int viewportWidth) {
    TextViewLayout layout;
    // A plain text view keeps each line as a paragraph of its own.
    layout.text = text;
    layout.text.replace(u'\n', QChar::ParagraphSeparator);
    layout.font = PaneFont();
    layout.option = PlainTextWrapOption();
    // A viewport of 482 pixels leaves 474 for text.
    layout.width = viewportWidth - 2 * kBufferDocumentMargin;
    return layout;
}

QStringList WrapToBufferWidth(const QStringList& displayLines) {
    return WrapLines(displayLines, BufferFont(), BufferLineWidth());
}

// The function owns its layout, so it can run after the caller's is gone.
void FillFromLayout(TPrintBuffer& buffer, TextViewLayout layout, QString source) {
    buffer.ReplaceWithDeferred(
        [layout = std::move(layout)] { return WrapToBufferWidth(DisplayLines(layout)); },
        std::move(source));
}

QStringList InitialBufferLines() {
    static const QStringList instructions = BufferInstructionLines();
    return WrapToBufferWidth(instructions);
}

}  // namespace korvel
