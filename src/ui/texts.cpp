/*
 * Builds the longer user-facing texts afresh on each call, keeping no state, so the functions can
 * be called in any order and the caller owns the result. The instructions come back as one string
 * with line feeds inside it, the notice as separate lines, and the delete question as a single
 * line built around a file name.
 */
#include "ui/texts.h"

namespace korvel {

// Sixteen list entries are joined by fifteen line feeds, so the text has none at its end, and an
// empty entry becomes a blank line. The comma alone ends an entry: dropping one merges two lines
// without a compile error. The runs of 63 and 13 spaces push the heading and the closing line to
// the right.
QString InstructionsText() {
    // Several lines end with a space on purpose: the pane wraps at word
    // boundaries and the text is copied as it stands. A line too long for
    // the source is one literal broken in two, not two lines.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma): no comma is missing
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
    // NOLINTEND(bugprone-suspicious-missing-comma)
    return lines.join(u'\n');
}

// One entry is one line, without a line feed of its own; a null QString stands for a blank line.
// The indented lines carry twenty leading spaces in the text itself.
QStringList NoticeLines() {
    return {
        QStringLiteral("Korvel is free of charge. You may use it and copy it as often as"),
        QStringLiteral("you like and pass it on to other players, provided that it is not"),
        QStringLiteral("altered in any way and goes along with all of its files."),
        QString(),
        QStringLiteral("If Korvel is useful to you, a small voluntary contribution towards"),
        QStringLiteral("its upkeep is welcome, though never expected. Please send it, or"),
        QStringLiteral("just a word of thanks or a fault you found, to the project itself:"),
        QStringLiteral("                    The Korvel project"),
        QStringLiteral("                    Contributions"),
        QStringLiteral("                    care of the project's maintainers"),
        QStringLiteral("                    at the project's home page"),
        QString(),
        QStringLiteral("The project seeks no profit from Korvel. Contributions only go"),
        QStringLiteral("towards recovering the cost of materials: the disks, the paper"),
        QStringLiteral("and the postage that handing out the program takes."),
        QString(),
        QStringLiteral("Thank you for using Korvel, and good reading in Meridian."),
        QStringLiteral("                    The Korvel project"),
    };
}

// The name is joined on, not put in through arg(), so a percent sign in it stays as it is:
// "a%1.msg" gives "Delete a%1.msg?". An empty name gives "Delete ?".
QString DeleteQuestion(const QString& fileName) {
    return QStringLiteral("Delete ") + fileName + QLatin1Char('?');
}

}  // namespace korvel
