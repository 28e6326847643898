#include "ui/message_pane.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <limits>

namespace korvel {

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

}  // namespace korvel
