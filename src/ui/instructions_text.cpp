/*
 * Builds a fixed help text from a list of lines and returns it as one string. The heading and the
 * closing line are placed by leading spaces, 63 and 13 of them, so where they appear depends on
 * the font's space width.
 */
#include "ui/instructions_text.h"

#include <QStringList>

namespace korvel {

// A comma ends a line of the text; literals with no comma between them are joined into one line,
// so adding or dropping a comma moves a line break.
QString InstructionsText() {
    // Several lines end with a space on purpose: the pane wraps at word
    // boundaries and the text is copied as it stands.
    const QStringList lines{
        QString(63, u' ') + QStringLiteral("INSTRUCTIONS"),
        "Enter the path to your Meridian Mail directory in the box labeled \"Current Mail "
        "Directory\" ",
        "then press the button labeled \"Scan\" (or just press enter after typing). If you "
        "entered the ",
        "path correctly your messages should be listed above similar to the way that they are "
        "displayed ",
        "in the mail reader in the game.",
        "",
        "Press \"Save\" if you would like your mail directory automatically scanned each time "
        "that you ",
        "start this program. If you change the text in the box labeled \"Current Mail "
        "Directory\" during ",
        "the session and you would like to return to your saved directory, press \"Load\" then "
        "press ",
        "\"Scan\".",
        "",
        "NOTE: This program will only scan the directory that you point it to. It will NOT scan "
        "the ",
        "game server. If you are in the game and you see the message \"You have new mail from . "
        ". .\" you ",
        "need to open the game mail reader to have the new mail placed on your hard drive.",
        "",
        QString(13, u' ') +
            QStringLiteral("************* PLEASE READ THE README.TXT FILE *************"),
    };
    // The break goes between elements only: an empty element becomes a blank line, and the last
    // line has none after it.
    return lines.join(u'\n');
}

}  // namespace korvel
