#pragma once

// A letter's parts as the game lays them out, read from its text as the
// message pane shows it.

#include <QString>

#include <string>

namespace korvel {

// The parts of a letter. Where line 5 is a dashed line (nothing but '-'), the
// letter has its header block: the sender from line 1 after "From: " (6
// characters), the recipient from line 2 after "To: " (4), the subject from
// line 3 after "Subject: " (9), the date from line 4, characters 11 to 28
// (the positions the message list reads), and the body is the text below
// the dashed line. A letter without it has only a body, its whole text.
struct LetterFields {
    QString from;
    QString to;
    QString subject;
    QString date;
    QString body;
    bool hasHeaderBlock = false;
};

// The fields of the letter file holding `bytes`. Lines are the pane's (every
// CR, LF and CR LF ends one), controls show as the pane shows them.
LetterFields ReadLetterFields(const std::string& bytes);

}  // namespace korvel
