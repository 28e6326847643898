#pragma once

// A letter's parts as the game lays them out, read from its text as the
// message pane shows it.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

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

// The parts of a letter that its mail carries, as UTF-8, read from its
// bytes by the rules that mail_format.h lists (its "parts"): the sender,
// subject and date the message list reads, whole; the recipients where the
// letter has its header (`hasHeader`), as written between the commas; the
// body to the end of the file. Every character is its Windows-1252 one, the
// controls but the tab in caret notation, as the pane shows them.
struct LetterParts {
    std::string from;
    std::string subject;
    std::string date;
    bool hasHeader = false;
    std::vector<std::string> to;  // as written between the commas
    std::string body;
};

LetterParts ReadLetterParts(std::string_view bytes);

}  // namespace korvel
