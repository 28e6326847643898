#pragma once

// Letters written as Internet mail, for mail programs to read. Every rule of
// the mail Korvel writes lives here:
//
// - A letter becomes one message (RFC 5322) whose lines end with LF, as mail
//   files on disk have them (mbox and Maildir both).
// - Its fields are the letter's (ReadLetterFields, letter_text.h): sender,
//   recipient (a To: field only where the letter has its header block),
//   subject, date ("Dec 14, 2026 05:12") and body.
// - Header fields, in this order: From, To, Subject, Date, Message-ID,
//   MIME-Version, Content-Type (text/plain; charset=utf-8),
//   Content-Transfer-Encoding, X-Korvel-File (the letter's file name).
// - Names are display names with an address in the reserved domain
//   meridian.invalid (RFC 2606): the local part is the name's letters and
//   digits in ASCII lower case (accents dropped by compatibility
//   decomposition), every other run of characters one dot, at most 64
//   characters; "unknown" when nothing is left. No name: the address alone.
// - Header text is never more than one line: control characters show as in
//   the pane (caret notation), a tab as a space, and spaces at either end
//   are dropped. Text that is printable ASCII (without "=?", which would
//   look like an encoded word) and keeps its line within 78 characters
//   stands as it is (a display name as a quoted string); any other
//   text is written as RFC 2047 encoded words (UTF-8, base64), at most 75
//   characters each, one to a folded line.
// - Date: the letter's date in the local time zone (the game's dates carry
//   none); where it does not parse, the file's modification time. Written as
//   RFC 5322 has it: "Mon, 14 Dec 2026 05:12:00 +0100".
// - Message-ID and Maildir name: the first 32 hexadecimal digits of the
//   SHA-256 of the file name, a NUL and the file's bytes, so the same letter
//   gets the same ones on every export, and another letter under the same
//   number gets others.
// - Body: UTF-8, ending with a line end; "7bit" when it is ASCII, "8bit"
//   otherwise, and quoted-printable (RFC 2045) when a line is longer than the
//   998 bytes a line of mail may have.
// - mbox (mboxrd): each message follows a line "From <address> <date as
//   asctime(3) writes it>"; a line of it that starts with "From " after any
//   number of '>' gets one more '>'; a blank line ends each message.
// - Maildir: the file "<id>.korvel<separator>2,S" in cur/ (seen), the
//   separator ':' or, on Windows, ';'.

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <string>

namespace korvel {

// A letter's file as read.
struct LetterFile {
    std::string name;           // the entry's name ("0010.msg"), in the file system's encoding
    std::string bytes;          // its content (Windows-1252)
    std::int64_t modified = 0;  // seconds since 1970-01-01 UTC
};

// A letter written as a message.
struct MailMessage {
    QByteArray text;         // the whole message, header and body
    QByteArray fromAddress;  // the sender's address
    QDateTime date;
    QByteArray id;  // the Message-ID's unique part, 32 hexadecimal digits
};

MailMessage FormatMessage(const LetterFile& letter);

// The message as an mbox entry (mboxrd): separator line, quoted text, blank
// line.
QByteArray MboxEntry(const MailMessage& message);

// The Maildir file name of the message in cur/.
std::string MaildirFileName(const MailMessage& message, char infoSeparator);

}  // namespace korvel
