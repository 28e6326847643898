/*
 * Breaks text into the lines a text view would show, using QTextLayout for measuring only.
 * DisplayLines splits a captured text into paragraphs, and WrapLines gathers the visual lines of
 * each one in order.
 */
#include "reading/text_wrap.h"

#include <QTextLayout>

namespace korvel {

namespace {

void AppendWrapped(const QString& line, const QFont& font, qreal width, const QTextOption& option,
                   QStringList& out) {
    if (line.isEmpty()) {
        out.append(QString());
        return;
    }
    QTextLayout layout(line, font);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine visual = layout.createLine(); visual.isValid(); visual = layout.createLine()) {
        // The width decides how many characters the line takes, so it must be set before textStart
        // and textLength are read and before the next line is created.
        visual.setLineWidth(width);
        out.append(line.mid(visual.textStart(), visual.textLength()));
    }
    layout.endLayout();
}

}  // namespace

QTextOption PlainTextWrapOption() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(80);
    return option;
}

QStringList WrapLines(const QStringList& lines, const QFont& font, qreal width,
                      const QTextOption& option) {
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) AppendWrapped(line, font, width, option, out);
    return out;
}

QStringList DisplayLines(const TextViewLayout& layout) {
    QStringList paragraphs = layout.text.split(QChar::ParagraphSeparator);
    // "a" with a closing separator splits into "a" and an empty entry, which is dropped. Wholly
    // empty text is a single entry and stays as one empty line.
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty()) paragraphs.removeLast();
    return WrapLines(paragraphs, layout.font, layout.width, layout.option);
}

}  // namespace korvel
