#pragma once

// A letter laid out for printing as the window prints it: shown in the main
// window's message pane as the window opens, then wrapped again into the
// print buffer.

#include <QString>

#include <string>

#include "reading/print_buffer.h"

namespace korvel {

// The width of the message pane's text area as the main window opens: the
// window's width less the pane's frame on both sides and its scroll bar,
// which is always there, as the program's widget style draws them. Needs
// the widgets' application object.
int OpenedPaneViewportWidth();

// Fills `buffer` with the letter whose file `fileName` holds `bytes`, as the
// window's print buffer holds it once the letter is shown in a pane whose
// text area is `viewportWidth` pixels wide.
void FillWithLetter(TPrintBuffer& buffer, const std::string& bytes, const std::string& fileName,
                    int viewportWidth);

}  // namespace korvel
