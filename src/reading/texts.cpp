/*
 * Builds the reading layer's longer texts: the instructions as a list of separate lines, and an
 * error message around a file name.
 */
#include "reading/texts.h"

namespace korvel {

// The fourth and seventh entries are empty and divide the text into three paragraphs. Sentences
// run on from one entry to the next, so the order matters, and the space at an entry's end keeps
// the words apart if entries are joined.
QStringList BufferInstructionLines() {
    // Lines 1, 2, 5, 8 and 9 end with a space: the text is kept as it stands.
    return {
        QStringLiteral(
            "Enter the path to your Meridian Mail directory in the box labeled \"Current "
            "Mail Directory\" then press "),
        QStringLiteral("the button labeled \"Scan Mail Directory\". If you entered the path "
                       "correctly your messages should "),
        QStringLiteral("be listed above similar to the way that they are displayed in the mail "
                       "reader in the game."),
        QString(),
        QStringLiteral("Press \"Save Current Directory\" if you would like the program to "
                       "automatically scan the directory "),
        QStringLiteral("each time that you start the program."),
        QString(),
        QStringLiteral("NOTE: This program will only scan the directory that you point it to. It "
                       "will NOT scan the game "),
        QStringLiteral("server. If you are in the game and you see the message \"You have new mail "
                       "from . . .\" you need "),
        QStringLiteral("to open the game mail reader to have the new mail placed on your hard "
                       "drive."),
    };
}

// The name goes in byte for byte, without quotes or conversion, so a QString path has to be turned
// into bytes first. No full stop is added here, because the text is shown with one after it.
std::string CannotOpenFile(const std::string& fileName) { return "Cannot open file " + fileName; }

}  // namespace korvel
