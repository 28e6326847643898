/*
 * Works out how wide the message pane's text area is under the application's current widget style,
 * and lays a letter's pane text out at a given width into a print buffer.
 */
#include "cli/letter_print.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionFrame>

#include "qtglue/text_codec.h"
#include "reading/message_loader.h"

namespace korvel {

int OpenedPaneViewportWidth() {
    const QStyle* style = QApplication::style();
    // The pane's sunken panel, as a plain text view draws its frame.
    QStyleOptionFrame frame;
    frame.frameShape = QFrame::StyledPanel;
    frame.state = QStyle::State_Sunken;
    const int frameWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame);
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a frame of 2 pixels and a scroll bar of 16, for example, 20 pixels come off the pane's
    // width.
    return kPaneWidth - 2 * frameWidth - scrollBar;
}

void FillWithLetter(TPrintBuffer& buffer, const std::string& bytes, const std::string& fileName,
                    int viewportWidth) {
    FillFromLayout(buffer, PaneLayout(MessagePaneText(bytes), viewportWidth),
                   PathFromBytes(fileName));
}

}  // namespace korvel
