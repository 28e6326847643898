#pragma once

// The print buffer: the last shown message as display lines, laid out by
// the Print command.

#include <QFont>
#include <QStringList>

#include <functional>

#include "reading/text_wrap.h"

namespace korvel {

class TPrintBuffer {
public:
    // The line at `index` (from 0); an empty line at or past the end, or for
    // a negative index. Never an error: the print layout reads on past the
    // last line until it meets ten empty ones.
    QString Line(qsizetype index) const;

    // Makes `lines` the whole content; `source` is the file name of the
    // message they come from (none for other text).
    void ReplaceWith(QStringList lines, QString source = {});

    // Makes the lines `produce` returns the whole content. They are worked out
    // when the buffer is first read, so showing a long message does not wait
    // for its print layout; `produce` must depend only on what it captured.
    void ReplaceWithDeferred(std::function<QStringList()> produce, QString source = {});

    // The file name of the message the content comes from ("0010.msg"), kept
    // beside the lines and replaced with them; empty when the content is no
    // message (the instructions). Print names its jobs after it.
    const QString& Source() const { return source_; }

    // The whole content (implicitly shared: copying it is cheap and later
    // changes to the buffer do not reach the copy).
    const QStringList& Lines() const { return Content(); }

private:
    const QStringList& Content() const;

    mutable QStringList lines_;
    mutable std::function<QStringList()> pending_;
    QString source_;
};

// The buffer's own display width: a text area 630 pixels wide without a
// scroll bar, in Times New Roman with a character height of 16 pixels. Its
// lines are wrapped like the message pane's, inside the same 4-pixel document
// margins, so they are 622 pixels wide.
inline constexpr int kBufferAreaWidth = 630;
inline constexpr int kBufferFontPixelSize = 16;
inline constexpr int kBufferDocumentMargin = 4;
QFont BufferFont();
qreal BufferLineWidth();

// Wraps display lines again at the buffer's width: a line that does not fit
// becomes two or more entries.
QStringList WrapToBufferWidth(const QStringList& displayLines);

// Replaces the buffer's content by the display lines of a text view laid out
// as `layout` says (its paragraphs, font and width), wrapped again at the
// buffer's width. The wrapping is done when the buffer is first read; the
// layout is a copy, so a later change to the view does not reach the buffer.
// `source`: the shown message's file name.
void FillFromLayout(TPrintBuffer& buffer, TextViewLayout layout, QString source = {});

// The main window's message pane: Times New Roman with a character height
// of 12 pixels, wrapped at word boundaries (inside a word only where a word
// does not fit alone), as wide as the window, which opens 482 pixels wide,
// with the same 4-pixel document margins.
inline constexpr int kPaneWidth = 482;
inline constexpr int kPaneFontPixelSize = 12;
QFont PaneFont();

// What the message pane captures when it shows `text` (lines ended by LF)
// in a text area `viewportWidth` pixels wide: what FillFromLayout takes.
// Printing a message without a window lays it out as the pane would.
TextViewLayout PaneLayout(const QString& text, int viewportWidth);

// The buffer's text before any message has been shown: the ten lines of
// instructions, wrapped at the buffer's width.
QStringList InitialBufferLines();

}  // namespace korvel
