// Mail writer: the bytes of one letter file (and its name) -> the message,
// its mbox entry and its Maildir name, read back by GMime, a mail library of
// its own, in its strict RFC 5322 / RFC 2047 mode.
//
// Input: the first byte modulo 40 is the length of the file name that
// follows it (0: "0001.msg"); the rest is the letter. Checks:
// - every header line is ASCII (no controls), at most 998 bytes, one that
//   holds an encoded word at most 76; the header holds exactly the promised
//   fields, in order, once each (To only where the letter names someone);
// - GMime reads back the letter's sender, recipients, subject and body text
//   as the letter has them (ReadLetterParts), with the spaces the header
//   rules drop at their ends; for a letter whose lines end at CR, the
//   sender, subject and date are those the message list reads (as far as it
//   reads them: 50 characters);
// - every address is in meridian.invalid, its local part at most 64
//   characters of lower-case letters, digits and single dots between them;
// - the Date is the moment the writer gives, with the zone's offset at that
//   moment; a date Qt reads as "MMM d, yyyy HH:mm" is written as that wall
//   clock time (moved on by the change where the clock skips it, the first
//   where it repeats) when its year is 1900 or later;
// - the same input gives the same Message-ID; the Maildir name is it;
// - in the mbox entry no line after the first starts with "From ", taking
//   the mboxrd quoting off gives the message back, and GMime reads one
//   message from it.

#include <gmime/gmime.h>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/letter_text.h"
#include "cli/mail_format.h"
#include "fuzz_support.h"
#include "mailstore/message_summary.h"
#include "reading/message_text.h"

namespace {

// Checks that `got` is `expected`, showing both (and the message) when not.
void CheckSame(const std::string& got, const std::string& expected, const QByteArray& message,
               const char* what, int line) {
    if (got == expected) return;
    std::fprintf(stderr, "\n--- message:\n%s\n--- read:     [%s]\n--- expected: [%s]\n",
                 message.constData(), got.c_str(), expected.c_str());
    korvel::fuzz::Fail(what, __FILE__, line);
}
#define CHECK_SAME(got, expected, message) CheckSame(got, expected, message, #got, __LINE__)

// Checks a header line, showing it when it breaks a rule.
#define CHECK_LINE(condition, line)                                                       \
    ((condition) ? void(0)                                                                \
                 : (std::fprintf(stderr, "\n--- line: [%s] of\n%s\n", (line).constData(), \
                                 text.constData()),                                       \
                    ::korvel::fuzz::Fail(#condition, __FILE__, __LINE__)))

constexpr std::int64_t kModified = 1'800'000'000;
constexpr std::string_view kDomain = "@meridian.invalid";

// Header text as the rules write it: a tab as a space, no spaces or
// no-break spaces at the ends.
std::string Trimmed(std::string text) {
    for (char& c : text)
        if (c == '\t') c = ' ';
    const auto at = [&](std::size_t i, std::string_view s) {
        return text.compare(i, s.size(), s) == 0;
    };
    for (;;) {
        if (!text.empty() && text.front() == ' ') {
            text.erase(0, 1);
        } else if (text.size() >= 2 && at(0, "\xC2\xA0")) {
            text.erase(0, 2);
        } else if (!text.empty() && text.back() == ' ') {
            text.pop_back();
        } else if (text.size() >= 2 && at(text.size() - 2, "\xC2\xA0")) {
            text.resize(text.size() - 2);
        } else {
            break;
        }
    }
    return text;
}

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// A display name as GMime gives it, unfolded: GMime leaves the line ends of
// folded lines in names.
std::string Unfolded(std::string text) {
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i))
        text.erase(i, 1);
    return text;
}

// The list's field text as the pane shows its characters, in UTF-8.
std::string Shown(std::string_view bytes) {
    QString text;
    for (const char b : bytes.substr(0, bytes.find('\0')))
        text += QString::fromStdU16String(korvel::DisplayForm(static_cast<unsigned char>(b)));
    return text.toStdString();
}

void CheckAddress(std::string_view address) {
    FUZZ_CHECK(address.size() > kDomain.size() && address.ends_with(kDomain));
    const std::string_view local = address.substr(0, address.size() - kDomain.size());
    FUZZ_CHECK(local.size() <= 64);
    FUZZ_CHECK(local.front() != '.' && local.back() != '.' && local.find("..") == local.npos);
    for (const char c : local)
        FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.');
}

// The mailboxes of an address field as (name, address).
std::vector<std::pair<std::string, std::string>> Mailboxes(InternetAddressList* list) {
    std::vector<std::pair<std::string, std::string>> found;
    if (list == nullptr) return found;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        FUZZ_CHECK(INTERNET_ADDRESS_IS_MAILBOX(address));
        found.emplace_back(
            Unfolded(Text(internet_address_get_name(address))),
            Text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))));
    }
    return found;
}

GMimeParserOptions* StrictOptions() {
    static GMimeParserOptions* const options = [] {
        GMimeParserOptions* made = g_mime_parser_options_new();
        g_mime_parser_options_set_address_compliance_mode(made, GMIME_RFC_COMPLIANCE_STRICT);
        g_mime_parser_options_set_rfc2047_compliance_mode(made, GMIME_RFC_COMPLIANCE_STRICT);
        g_mime_parser_options_set_parameter_compliance_mode(made, GMIME_RFC_COMPLIANCE_STRICT);
        return made;
    }();
    return options;
}

// The messages GMime reads from `bytes` in `format`.
std::vector<GMimeMessage*> Parse(const QByteArray& bytes, GMimeFormat format) {
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.constData(),
                                                            static_cast<std::size_t>(bytes.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(parser, format);
    std::vector<GMimeMessage*> messages;
    while (!g_mime_parser_eos(parser)) {
        GMimeMessage* message = g_mime_parser_construct_message(parser, StrictOptions());
        if (message == nullptr) break;
        messages.push_back(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return messages;
}

const QTimeZone& Zone() {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

int OffsetAt(std::int64_t utc) {
    return Zone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
}

// The wall clock time the writer must give for the date text `date`, as
// seconds since 1970 read as UTC; 0 when Qt does not read it as a date.
std::int64_t WallClock(const std::string& date) {
    // Runs of spaces (only they part the date's parts) as one, none at the ends.
    QString simple;
    for (const QChar c : QString::fromStdString(date))
        if (c != u' ' || (!simple.isEmpty() && !simple.endsWith(u' '))) simple += c;
    if (simple.endsWith(u' ')) simple.chop(1);
    const qsizetype space = simple.lastIndexOf(u' ');
    if (space <= 0) return 0;
    const QDate day = QDate::fromString(simple.left(space), QStringLiteral("MMM d, yyyy"));
    const QTime time = QTime::fromString(simple.mid(space + 1), QStringLiteral("HH:mm"));
    if (!day.isValid() || !time.isValid() || day.year() < 1900) return 0;
    return QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
}

void CheckDate(GMimeMessage* read, const korvel::MailMessage& message, const std::string& date) {
    GDateTime* written = g_mime_message_get_date(read);
    FUZZ_CHECK(written != nullptr);
    FUZZ_CHECK(g_date_time_to_unix(written) == message.seconds);
    FUZZ_CHECK(g_date_time_get_utc_offset(written) / G_TIME_SPAN_SECOND == message.offset);
    FUZZ_CHECK(message.offset == OffsetAt(message.seconds));
    const std::int64_t wall = WallClock(date);
    if (wall == 0) return;
    const std::int64_t shown = message.seconds + message.offset;
    const int before = OffsetAt(wall - 86400);
    const int after = OffsetAt(wall + 86400);
    const bool exists = OffsetAt(wall - before) == before || OffsetAt(wall - after) == after;
    if (exists) {
        FUZZ_CHECK(shown == wall);
        // The first of two moments the clock shows so.
        for (const int offset : {before, after})
            FUZZ_CHECK(!(wall - offset < message.seconds && OffsetAt(wall - offset) == offset));
    } else {
        FUZZ_CHECK(shown == wall + (after - before));
    }
}

void CheckHeaderLines(const QByteArray& text, bool hasTo) {
    const qsizetype end = text.indexOf("\n\n");
    FUZZ_CHECK(end > 0);
    std::vector<std::string> fields;
    for (const QByteArray& line : text.left(end).split('\n')) {
        CHECK_LINE(line.size() <= 998 && !line.isEmpty(), line);
        for (const char c : line) CHECK_LINE(c >= 0x20 && c <= 0x7E, line);
        if (line.contains("=?")) CHECK_LINE(line.size() <= 76, line);
        if (line.startsWith(' ')) continue;
        FUZZ_CHECK(line.contains(": "));
        fields.push_back(line.left(line.indexOf(':')).toStdString());
    }
    std::vector<std::string> promised = {
        "From",         "To",           "Subject",      "Date",
        "Message-ID",   "MIME-Version", "Content-Type", "Content-Transfer-Encoding",
        "X-Korvel-File"};
    if (!hasTo) promised.erase(promised.begin() + 1);
    FUZZ_CHECK(fields == promised);
}

// The mbox entry without its first line, its mboxrd quoting taken off.
QByteArray Unquoted(const QByteArray& entry) {
    QByteArray out;
    const QList<QByteArray> lines = entry.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        qsizetype quotes = 0;
        while (quotes < line.size() && line[quotes] == '>') ++quotes;
        FUZZ_CHECK(!line.startsWith("From "));
        if (quotes > 0 && line.mid(quotes).startsWith("From "))
            out += line.mid(1);
        else
            out += line;
        if (i + 1 < lines.size()) out += '\n';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone whose clock changes twice a year.
    setenv("TZ", "Europe/Paris", 1);
    g_mime_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nameSize = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 40;
    // The letter's file views these.
    const std::string fileName = nameSize == 0 ? "0001.msg" : input.substr(1, nameSize);
    const std::string fileBytes = input.substr(std::min(input.size(), 1 + nameSize));
    korvel::LetterFile letter;
    letter.name = fileName;
    letter.bytes = fileBytes;
    letter.modified = [] { return kModified; };

    const korvel::MailMessage message = korvel::FormatMessage(letter);
    const korvel::LetterParts parts = korvel::ReadLetterParts(letter.bytes);
    const std::string from = Trimmed(parts.from);
    std::vector<std::string> to;
    for (const std::string& name : parts.to)
        if (!Trimmed(name).empty()) to.push_back(Trimmed(name));
    FUZZ_CHECK(parts.hasHeader || parts.to.empty());
    std::string body = parts.body;
    if (body.empty() || body.back() != '\n') body += '\n';

    // The fields the message list reads, for letters whose lines end at CR.
    const std::size_t firstEnd = letter.bytes.find_first_of("\r\n");
    if (firstEnd == std::string::npos || letter.bytes[firstEnd] == '\r') {
        korvel::MessageHeader header;
        korvel::ReadMessageSummary(letter.bytes, header);
        const auto check = [](const std::string& field, const std::string& listed) {
            const std::string shown = Shown(listed);
            FUZZ_CHECK(field.starts_with(shown));
            if (listed.size() < korvel::kSummaryFieldLimit) FUZZ_CHECK(field == shown);
        };
        check(parts.from, header.From);
        check(parts.subject, header.Subject);
        check(parts.date, header.Date);
    }

    // The same letter, the same message.
    const korvel::MailMessage again = korvel::FormatMessage(letter);
    FUZZ_CHECK(again.id == message.id && again.text == message.text);
    FUZZ_CHECK(message.id.size() == 32);
    for (const char c : message.id) FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    FUZZ_CHECK(korvel::MaildirFileName(message, ':') == message.id.toStdString() + ".korvel:2,S");
    FUZZ_CHECK(korvel::MaildirFileName(message, ';') == message.id.toStdString() + ".korvel;2,S");

    CheckHeaderLines(message.text, !to.empty());

    const std::vector<GMimeMessage*> read = Parse(message.text, GMIME_FORMAT_MESSAGE);
    FUZZ_CHECK(read.size() == 1);
    GMimeMessage* m = read.front();
    const auto senders = Mailboxes(g_mime_message_get_from(m));
    FUZZ_CHECK(senders.size() == 1);
    CHECK_SAME(senders[0].first, from, message.text);
    FUZZ_CHECK(senders[0].second == message.fromAddress.toStdString());
    CheckAddress(senders[0].second);
    const auto recipients = Mailboxes(g_mime_message_get_to(m));
    FUZZ_CHECK(recipients.size() == to.size());
    for (std::size_t i = 0; i < to.size(); ++i) {
        CHECK_SAME(recipients[i].first, to[i], message.text);
        CheckAddress(recipients[i].second);
    }
    CHECK_SAME(Text(g_mime_message_get_subject(m)), Trimmed(parts.subject), message.text);
    FUZZ_CHECK(Text(g_mime_message_get_message_id(m)) ==
               message.id.toStdString() + ".korvel@meridian.invalid");
    CheckDate(m, message, parts.date);
    GMimeObject* part = g_mime_message_get_mime_part(m);
    FUZZ_CHECK(part != nullptr && GMIME_IS_TEXT_PART(part));
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
    CHECK_SAME(Text(text), body, message.text);
    g_free(text);
    g_object_unref(m);

    const QByteArray entry = korvel::MboxEntry(message);
    FUZZ_CHECK(entry.startsWith("From " + message.fromAddress + " "));
    FUZZ_CHECK(entry.endsWith("\n\n"));
    FUZZ_CHECK(Unquoted(entry) == message.text + "\n");
    const std::vector<GMimeMessage*> inMbox = Parse(entry, GMIME_FORMAT_MBOX);
    FUZZ_CHECK(inMbox.size() == 1);
    for (GMimeMessage* each : inMbox) g_object_unref(each);
    return 0;
}
