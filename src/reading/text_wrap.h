#pragma once

// Word wrapping as the message pane does it, so the print buffer can hold
// the pane's display lines.

#include <QFont>
#include <QStringList>
#include <QTextOption>

class QPlainTextEdit;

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

// The display lines of `pane` as it lays them out now: its paragraphs
// wrapped at its viewport width less the document margins, in its font and
// text options, so they follow the pane's current width. A final empty
// display line (text that ends with a line end) is dropped.
QStringList PaneDisplayLines(const QPlainTextEdit& pane);

}  // namespace korvel
