#include "reading/text_wrap.h"

#include <QPlainTextEdit>
#include <QTextBlock>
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

QStringList PaneDisplayLines(const QPlainTextEdit& pane) {
    const QTextDocument& document = *pane.document();
    qreal width = std::numeric_limits<int>::max();
    if (pane.lineWrapMode() == QPlainTextEdit::WidgetWidth && pane.viewport()->width() > 0)
        width = pane.viewport()->width();
    width -= 2 * document.documentMargin();

    const QFont font = document.defaultFont();
    const QTextOption option = document.defaultTextOption();
    QStringList out;
    out.reserve(document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        AppendWrapped(block.text(), font, width, option, out);
    if (document.blockCount() > 1 && document.lastBlock().text().isEmpty()) out.removeLast();
    return out;
}

}  // namespace korvel
