#include "reading/text_wrap.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>

#include <limits>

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

TextViewLayout CapturePaneLayout(const QPlainTextEdit& pane) {
    const QTextDocument& document = *pane.document();
    TextViewLayout layout;
    layout.width = std::numeric_limits<int>::max();
    if (pane.lineWrapMode() == QPlainTextEdit::WidgetWidth && pane.viewport()->width() > 0)
        layout.width = pane.viewport()->width();
    layout.width -= 2 * document.documentMargin();
    layout.font = document.defaultFont();
    layout.option = document.defaultTextOption();
    // The document's raw text separates its paragraphs with paragraph
    // separators; the last paragraph has none after it.
    layout.text = document.toRawText();
    return layout;
}

QStringList DisplayLines(const TextViewLayout& layout) {
    QStringList paragraphs = layout.text.split(QChar::ParagraphSeparator);
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty()) paragraphs.removeLast();
    return WrapLines(paragraphs, layout.font, layout.width, layout.option);
}

QStringList PaneDisplayLines(const QPlainTextEdit& pane) {
    return DisplayLines(CapturePaneLayout(pane));
}

}  // namespace korvel
