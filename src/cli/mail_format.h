#pragma once

// Letters written as Internet mail, for mail programs to read. Every rule of
// the mail Korvel writes lives here:
//
// - A letter becomes one message (RFC 5322) whose lines end with LF, as mail
//   files on disk have them (mbox and Maildir both).
// - Its parts are the letter's (ReadLetterParts, letter_text.h), read from
//   its bytes:
//   - Lines: where the letter's first line end is a CR (or it has none),
//     the message list's: a line ends at CR, and an LF right after the CR
//     belongs to that line end (any other LF is a character of the line).
//     Where it is an LF alone (a letter saved with Unix line ends, which the
//     list reads as one line), every CR, LF and CR LF ends a line, as in the
//     pane.
//   - Sender, subject and date: those the message list shows, but whole
//     (not cut at 50 characters): line 1 from character 7 (after "From: "),
//     line 3 from character 10 (after "Subject: "), line 4's characters 11
//     to 28, each up to its line's end or first NUL; a 0x1A ends the text
//     they are read from, as the end of the file does. Whether or not the
//     fifth line is dashed.
//   - The header: a letter has it when its fifth line is dashed (nothing
//     but '-'), or when its first four lines begin "From: ", "To: ",
//     "Subject: " and "Date: ". Only then has it recipients: line 2 from
//     character 5 (after "To: ") up to its end or first NUL, split at every
//     comma ("To: Ysolde Marrow, Aldric Thornwood").
//   - The body: the text below the dashed line when line 5 is one, else
//     below line 4 when the letter has the header, else all of it; to the
//     end of the file, past any NUL or 0x1A; every CR, LF and CR LF ends a
//     line of it.
//   - Characters: each byte its Windows-1252 character, the controls but
//     the tab in caret notation (NUL as "^@", 0x1A as "^Z"), as the pane
//     shows them; the five bytes the code page leaves undefined as U+FFFD.
// - Header fields, in this order, each once: From, To (only where the letter
//   has its header and names someone there), Subject, Date, Message-ID,
//   MIME-Version, Content-Type (text/plain; charset=utf-8),
//   Content-Transfer-Encoding, X-Korvel-File (the letter's file name, as
//   UTF-8: a byte that starts no valid character becomes U+FFFD).
// - Names are display names, each with its own address in the reserved
//   domain meridian.invalid (RFC 2606): the local part is the name's letters
//   and digits in ASCII lower case (accents dropped by compatibility
//   decomposition), every other run of characters one dot, and it ends
//   before the letter (with its dot) that would make it longer than 64
//   characters; "unknown" when nothing is left. No name: the address alone
//   (a sender), or no address at all (a recipient). The To field names every
//   recipient between the commas of the letter's To: line, in their order,
//   each after the first on a folded line of its own ("To: "Ysolde Marrow"
//   <ysolde.marrow@meridian.invalid>,\n "Aldric Thornwood" <...>"); a name
//   that is empty (or spaces) between two commas names nobody.
// - Header text is never more than one line of the letter: control
//   characters show as in the pane (caret notation: NUL as "^@"), a tab as a
//   space, and spaces (and no-break spaces) at either end are dropped. Text
//   that is printable ASCII (without "=?", which would look like an encoded
//   word) and keeps its line within 78 characters stands as it is (a display
//   name as a quoted string). A subject or file name that does not is
//   written as RFC 2047 encoded words (UTF-8, "Q" encoding, whole characters
//   in each), one to a line (the field's first, then folded lines). A
//   display name that does not is written as runs of its words: a run of
//   printable ASCII words as a quoted string (folded before a space where
//   its line is full), a run of the others (and of words holding "=?" or
//   longer than 900 characters) as encoded words, one space between two runs
//   (a fold where the line is full), so that no two encoded words of
//   different runs meet: readers differ on the space between two encoded
//   words of a display name, never on the one between an encoded word and a
//   quoted string. Every line holding an encoded word stays within 76
//   characters, every header line within 998 bytes; the address follows the
//   name on its line when it fits, else on a folded line of its own.
// - Date: the letter's date, "Dec 14, 2026 05:12" (a month's English
//   abbreviation in any letter case, the day, a comma, the year in four
//   digits from 1900 on, as mail has no earlier ones, hours and minutes;
//   spaces between the parts and around them), in the local time zone, as
//   its clock shows it: a time the clock shows twice (the hour repeated when
//   summer time ends) is the first of the two, a time it skips
//   (Europe/Paris: "Mar 29, 2026 02:30") is the moment it shows that time
//   moved on by the change (03:30 +02:00). Where the date is none of these,
//   the file's modification time. Written as RFC 5322 has it:
//   "Mon, 14 Dec 2026 05:12:00 +0100", with the zone's offset at that moment.
// - Message-ID and Maildir name: the first 32 hexadecimal digits of the
//   SHA-256 of the file name, a NUL and the file's bytes, so the same letter
//   gets the same ones on every export, and another letter under the same
//   number gets others.
// - Body: UTF-8, controls in caret notation as in the header (a tab stays a
//   tab), ending with a line end; "7bit" when it is ASCII, "8bit" otherwise,
//   and quoted-printable (RFC 2045, lines of at most 76 characters) when a
//   line is longer than the 998 bytes a line of mail may have.
// - mbox (mboxrd): each message follows a line "From <sender's address>
//   <date as asctime(3) writes it>"; a line of it that starts with "From "
//   after any number of '>' gets one more '>'; a blank line ends each
//   message.
// - Maildir: the file "<id>.korvel<separator>2,S" in cur/ (seen), the
//   separator ':' or, on Windows, ';'.

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/letter_file.h"

namespace korvel {

// A letter written as a message.
struct MailMessage {
    QByteArray text;           // the whole message, header and body
    QByteArray fromAddress;    // the sender's address
    QDateTime date;            // its Date, with the offset from UTC it is written with
    std::int64_t seconds = 0;  // the same moment, in seconds since 1970-01-01 UTC
    int offset = 0;            // and its offset from UTC, in seconds
    QByteArray id;             // the Message-ID's unique part, 32 hexadecimal digits
};

MailMessage FormatMessage(const LetterFile& letter);

// The Message-ID's unique part of the letter `name` holding `bytes`: the
// same bytes FormatMessage gives as MailMessage::id, without formatting it.
QByteArray MessageIdDigits(std::string_view name, std::string_view bytes);

// The value of one of those digits, hexadecimal in lower case as they are
// written (a digit in another case makes another ID), or -1.
int MessageIdDigitValue(char c);
// Its whole Message-ID field as FormatMessage writes it ("<…@…>").
std::string MessageIdField(std::string_view name, std::string_view bytes);
// The same of the unique part `digits` (MessageIdDigits).
std::string MessageIdField(std::string_view digits);

// The message as an mbox entry (mboxrd): separator line, quoted text, blank
// line.
QByteArray MboxEntry(const MailMessage& message);

// The Maildir file name of the message in cur/.
std::string MaildirFileName(const MailMessage& message, char infoSeparator);

}  // namespace korvel
