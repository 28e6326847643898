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

// The parts of a letter that its mail carries (mail_format.h), as UTF-8.
// Every character is its Windows-1252 character, the controls but the tab in
// caret notation (NUL as "^@"), as the pane shows them.
//
// Lines: where the letter's first line end is a CR (or it has none), they
// are the message list's: a line ends at CR, and an LF right after the CR
// belongs to that line end (any other LF is a character of the line). Where
// it is an LF alone (a letter saved with Unix line ends, which the list reads
// as one line), every CR, LF and CR LF ends a line, as in the pane.
//
// Fields, as the list reads them, but whole: the sender is line 1 from
// character 7 (after "From: "), the subject line 3 from character 10 (after
// "Subject: "), the date line 4's characters 11 to 28, each up to the line's
// end or its first NUL; a 0x1A ends the text the fields are read from, as the
// end of the file does.
//
// The header: a letter has it when its fifth line is dashed (nothing but
// '-'), or when its first four lines begin "From: ", "To: ", "Subject: " and
// "Date: ". Only then are there recipients: line 2 from character 5 (after
// "To: "), up to its end or first NUL, split at every comma (the game writes
// "To: Ysolde Marrow, Aldric Thornwood").
//
// The body: the text below the dashed line when line 5 is one, else the text
// below line 4 when the letter has the header, else all of it; every CR, LF
// and CR LF ends a line of it (written as LF), and it goes on to the end of
// the file, past any NUL or 0x1A.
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
