#pragma once

// Word wrapping as a plain text view does it, so the print buffer can hold
// the message pane's display lines. Works on values, never on a widget.

#include <QFont>
#include <QStringList>
#include <QTextOption>

namespace korvel {

// The wrapping of a plain text view: at word boundaries, inside a word only
// when it does not fit alone; tab stops every 80 pixels.
QTextOption PlainTextWrapOption();

// Wraps every line to `width` pixels in `font` the way a text view lays out
// a paragraph (QTextLayout) and returns one entry per visual line, in order.
// An entry keeps the spaces at its end, so the entries of a line joined
// together give the line back. An empty line gives one empty entry.
QStringList WrapLines(const QStringList& lines, const QFont& font, qreal width,
                      const QTextOption& option = PlainTextWrapOption());

// What decides a text view's display lines: its text, font, text options
// and line width. Taking it costs one copy of the text; laying it out costs
// far more.
struct TextViewLayout {
    QString text;  // paragraphs separated by QChar::ParagraphSeparator
    QFont font;
    QTextOption option;
    qreal width = 0;
};

// The display lines of a captured layout. A final empty paragraph (text that
// ends with a line end) gives no display line.
QStringList DisplayLines(const TextViewLayout& layout);

}  // namespace korvel
