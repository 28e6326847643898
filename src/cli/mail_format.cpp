#include "cli/mail_format.h"

#include <QString>
#include <QTimeZone>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/letter_text.h"
#include "mailstore/sha256.h"
#include "mailstore/windows1252.h"

namespace korvel {

namespace {

constexpr char kDomain[] = "meridian.invalid";
constexpr std::size_t kLineLimit = 78;
constexpr std::size_t kLongestLine = 998;
// A line that holds an encoded word has at most 76 characters (RFC 2047).
constexpr std::size_t kEncodedWordLine = 76;
constexpr std::size_t kQuotedPrintableLine = 76;
constexpr std::size_t kLocalPartLimit = 64;

void Append(QByteArray& out, std::string_view text) {
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

// Header text on one line (the letter's text has its controls in caret
// notation already, all but the tab): a tab as a space, no spaces (nor
// no-break spaces) at the ends.
std::string OneLine(std::string_view text) {
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    for (;;) {
        if (text.starts_with(' ') || text.starts_with('\t'))
            text.remove_prefix(1);
        else if (text.starts_with(kNoBreakSpace))
            text.remove_prefix(kNoBreakSpace.size());
        else if (text.ends_with(' ') || text.ends_with('\t'))
            text.remove_suffix(1);
        else if (text.ends_with(kNoBreakSpace))
            text.remove_suffix(kNoBreakSpace.size());
        else
            break;
    }
    std::string line(text);
    for (char& c : line)
        if (c == '\t') c = ' ';
    return line;
}

// Text that may stand in a header as it is: printable ASCII that no reader
// could take for an encoded word.
bool IsPrintableAscii(std::string_view text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return text.find("=?") == std::string_view::npos;
}

// The length of the character of valid UTF-8 that starts with `lead`.
std::size_t CharacterSize(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// A byte as the "Q" encoding writes it in an encoded word (RFC 2047, with
// the few characters it allows in a display name): letters, digits and
// "!*+-/" stand as they are, a space as '_', any other byte as "=XX".
std::size_t AppendQ(std::string& out, unsigned char b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       b == '!' || b == '*' || b == '+' || b == '-' || b == '/';
    if (plain) {
        out += static_cast<char>(b);
        return 1;
    }
    if (b == ' ') {
        out += '_';
        return 1;
    }
    out += '=';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
    return 3;
}

// The line that `out` ends with, so far: its length.
std::size_t Column(const QByteArray& out) {
    return static_cast<std::size_t>(out.size() - (out.lastIndexOf('\n') + 1));
}

// `utf8` as RFC 2047 encoded words ("Q" encoding), whole characters in each,
// the first at the end of `out`'s last line and each further one on a folded
// line of its own, every line within 76 characters. (Each word is whole in
// itself, and adjacent words joined before decoding, as some readers do,
// still give the text.)
void AppendEncodedWords(QByteArray& out, std::string_view utf8) {
    std::size_t column = Column(out);
    std::string word;
    std::size_t i = 0;
    while (i < utf8.size()) {
        word = "=?utf-8?q?";
        // At least one character, however little room is left.
        do {
            std::string piece;
            const std::size_t size = std::min(CharacterSize(utf8[i]), utf8.size() - i);
            for (std::size_t k = 0; k < size; ++k)
                AppendQ(piece, static_cast<unsigned char>(utf8[i + k]));
            if (word.size() > 10 && column + word.size() + piece.size() + 2 > kEncodedWordLine)
                break;
            word += piece;
            i += size;
        } while (i < utf8.size());
        word += "?=";
        Append(out, word);
        if (i < utf8.size()) {
            out += "\n ";
            column = 1;
        }
    }
}

// An unstructured field ("Subject: text").
void AppendTextField(QByteArray& out, std::string_view name, std::string_view value) {
    Append(out, name);
    out += ": ";
    if (IsPrintableAscii(value) && name.size() + 2 + value.size() <= kLineLimit)
        Append(out, value);
    else
        AppendEncodedWords(out, value);
    out += '\n';
}

// What a character of a name gives its address: its letters and digits in
// ASCII lower case after compatibility decomposition, '.' for each other
// character, nothing for a combining mark.
std::string LocalPartPiece(char32_t character) {
    const QString plain =
        QString::fromUcs4(&character, 1).normalized(QString::NormalizationForm_KD);
    std::string piece;
    for (const QChar c : plain) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            piece += static_cast<char>(u);
        else if (u >= u'A' && u <= u'Z')
            piece += static_cast<char>(u - u'A' + u'a');
        else if (c.category() != QChar::Mark_NonSpacing)
            piece += '.';
    }
    return piece;
}

// The pieces of the characters a name can hold (those of Windows-1252), made
// once; any other is made when met.
struct LocalPartPieces {
    std::array<std::string, 256> latin1;
    std::array<std::pair<char32_t, std::string>, 32> high;
};

const LocalPartPieces& Pieces() {
    static const LocalPartPieces pieces = [] {
        LocalPartPieces made;
        for (char32_t c = 0; c < 256; ++c) made.latin1[c] = LocalPartPiece(c);
        for (unsigned b = 0; b < 32; ++b) {
            const char32_t c = Windows1252ToUnicode(static_cast<unsigned char>(0x80 + b));
            made.high[b] = {c, LocalPartPiece(c)};
        }
        return made;
    }();
    return pieces;
}

// The next character of valid UTF-8 `text` at `i`, moving `i` past it.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) & 0x3Fu : 0u;
    };
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return ++i, lead;
    if (lead < 0xE0) return i += 2, (lead & 0x1Fu) << 6 | byte(i - 1);
    if (lead < 0xF0) return i += 3, (lead & 0x0Fu) << 12 | byte(i - 2) << 6 | byte(i - 1);
    return i += 4, (lead & 0x07u) << 18 | byte(i - 3) << 12 | byte(i - 2) << 6 | byte(i - 1);
}

std::string LocalPart(std::string_view name) {
    const LocalPartPieces& pieces = Pieces();
    std::string local;
    bool dot = false;
    for (std::size_t i = 0; i < name.size();) {
        const char32_t c = NextCharacter(name, i);
        std::string made;
        const std::string* piece = nullptr;
        if (c < 256) {
            piece = &pieces.latin1[c];
        } else {
            for (const auto& [known, knownPiece] : pieces.high)
                if (known == c) piece = &knownPiece;
            if (piece == nullptr) piece = &(made = LocalPartPiece(c));
        }
        for (const char p : *piece) {
            if (p == '.') {
                dot = true;
                continue;
            }
            // The dot before the letter counts too.
            const bool withDot = dot && !local.empty();
            if (local.size() + (withDot ? 1 : 0) + 1 > kLocalPartLimit)
                return local.empty() ? "unknown" : local;
            if (withDot) local += '.';
            dot = false;
            local += p;
        }
    }
    return local.empty() ? "unknown" : local;
}

std::string Address(std::string_view name) { return LocalPart(name) + "@" + kDomain; }

// The size of `text` as a quoted string.
std::size_t QuotedSize(std::string_view text) {
    std::size_t size = text.size() + 2;
    for (const char c : text) size += (c == '\\' || c == '"') ? 1 : 0;
    return size;
}

// A quoted string of printable ASCII `text` at the end of `out`, folded
// before a space where its line would pass `limit` characters.
void AppendQuoted(QByteArray& out, std::string_view text, std::size_t limit) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::size_t lineStart = 0;  // where the line starts in `quoted`
    std::size_t lead = Column(out);
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != ' ') continue;
        std::size_t next = quoted.find(' ', i + 1);
        if (next == std::string::npos) next = quoted.size();
        if (lead + next - lineStart > limit && i > lineStart) {
            Append(out, std::string_view(quoted).substr(lineStart, i - lineStart));
            out += '\n';
            lineStart = i;
            lead = 0;
        }
    }
    Append(out, std::string_view(quoted).substr(lineStart));
}

// Whether a word of a display name (no spaces) must be encoded: it is not
// printable ASCII, looks like an encoded word, or is too long for a line.
bool NeedsEncoding(std::string_view word) {
    constexpr std::size_t kLongestQuotedWord = 900;
    return !IsPrintableAscii(word) || word.size() > kLongestQuotedWord;
}

// A display name that does not fit its line as one quoted string: its words
// in runs of the same kind, each run a quoted string or encoded words, one
// space between two runs (or a fold where the line is full). Mail readers
// keep that space between an encoded word and a quoted string, where between
// two encoded words RFC 2047 has it dropped and some keep it: so two runs of
// encoded words never meet.
void AppendLongDisplayName(QByteArray& out, std::string_view name) {
    std::size_t runStart = 0;
    std::size_t i = 0;
    bool encoded = false;
    bool first = true;
    const auto flush = [&](std::size_t end) {
        const std::string_view run = name.substr(runStart, end - runStart);
        if (!first) {
            // What must fit after the space: a word's framing and a
            // character, or the run's first word in its quotes.
            const std::size_t least =
                encoded ? 12 + 9 : QuotedSize(run.substr(0, std::min(run.find(' '), run.size())));
            out += Column(out) + 1 + least <= kEncodedWordLine ? " " : "\n ";
        }
        if (encoded)
            AppendEncodedWords(out, run);
        else
            AppendQuoted(out, run, kEncodedWordLine);
        first = false;
    };
    while (i < name.size()) {
        const std::size_t wordStart = name.find_first_not_of(' ', i);
        if (wordStart == std::string_view::npos) break;
        const std::size_t wordEnd = std::min(name.find(' ', wordStart), name.size());
        const bool wordEncoded = NeedsEncoding(name.substr(wordStart, wordEnd - wordStart));
        if (i > 0 && wordEncoded != encoded) {
            // The run ends before the space after its last word; the next
            // one takes any further spaces.
            flush(i);
            runStart = i + 1;
        }
        encoded = wordEncoded;
        i = wordEnd;
    }
    flush(name.size());
}

// A mailbox ("\"Aldric Thornwood\" <aldric.thornwood@meridian.invalid>") at
// the end of `out`.
void AppendMailbox(QByteArray& out, std::string_view name) {
    const std::string address = Address(name);
    if (name.empty()) {
        Append(out, address);
        return;
    }
    if (IsPrintableAscii(name) &&
        Column(out) + QuotedSize(name) + 1 + address.size() + 2 <= kLineLimit) {
        AppendQuoted(out, name, kLineLimit);
    } else {
        AppendLongDisplayName(out, name);
    }
    // The address with its brackets, and the comma that may follow it.
    out += Column(out) + 1 + address.size() + 3 <= kEncodedWordLine ? " <" : "\n <";
    Append(out, address);
    out += '>';
}

// The system's time zone, found once: finding it reads the system's
// settings, and a date made in "local time" asks the C library, which takes
// a lock of its own and looks at the zone's file each time; the zone's own
// rules, read once, answer without either, on every thread at once.
const QTimeZone& LocalZone() {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

// The local zone's offset from UTC at `utc`, in seconds.
int OffsetAt(std::int64_t utc) {
    return LocalZone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
}

constexpr std::int64_t kDay = 24 * 60 * 60;

// A moment and the local zone's offset from UTC at it, in seconds.
struct Moment {
    std::int64_t utc = 0;
    int offset = 0;
};

// The moment a local time `wall` (seconds since 1970-01-01 as if it were
// UTC) names, as the clock shows it: in an hour the clock repeats, the first;
// in one it skips, the moment the clock shows as the same time after the
// change (02:30 where 02:00 becomes 03:00 is 03:30). The offsets a day
// before and after are the two that can hold, as zones change theirs months
// apart.
Moment MomentOf(std::int64_t wall) {
    const int before = OffsetAt(wall - kDay);
    const int after = OffsetAt(wall + kDay);
    // No change near it (the usual case): the one offset holds.
    if (before == after) return {wall - before, before};
    std::optional<std::int64_t> first;
    for (const int offset : {before, after}) {
        const std::int64_t utc = wall - offset;
        if (OffsetAt(utc) == offset && (!first || utc < *first)) first = utc;
    }
    const std::int64_t utc = first ? *first : wall - before;
    return {utc, OffsetAt(utc)};
}

// A letter's date, "Dec 14, 2026 05:12", as local time; nothing when it is
// none.
std::optional<std::int64_t> LocalTimeOf(std::string_view text) {
    std::size_t i = 0;
    const auto spaces = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] == ' ') ++i;
        return i > from;
    };
    const auto number = [&](std::size_t least, std::size_t most) -> std::optional<int> {
        int value = 0;
        std::size_t digits = 0;
        while (i < text.size() && digits < most && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i++] - '0');
            ++digits;
        }
        if (digits < least) return std::nullopt;
        return value;
    };
    static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    spaces();
    if (text.size() < i + 3) return std::nullopt;
    unsigned month = 0;
    for (unsigned m = 0; m < 12; ++m) {
        bool same = true;
        for (std::size_t k = 0; k < 3; ++k)
            if ((text[i + k] | 0x20) != kMonths[m][k]) same = false;
        if (same) month = m + 1;
    }
    i += 3;
    if (month == 0 || !spaces()) return std::nullopt;
    const auto day = number(1, 2);
    if (!day || i >= text.size() || text[i++] != ',' || !spaces()) return std::nullopt;
    const auto year = number(4, 4);
    if (!year || !spaces()) return std::nullopt;
    const auto hour = number(1, 2);
    if (!hour || i >= text.size() || text[i++] != ':') return std::nullopt;
    const auto minute = number(2, 2);
    spaces();
    // Mail has no years before 1900 (RFC 5322), and readers take some for
    // years of two digits.
    constexpr int kFirstYear = 1900;
    if (!minute || i != text.size() || *hour > 23 || *minute > 59 || *year < kFirstYear)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(month),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) return std::nullopt;
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return days * kDay + *hour * 3600 + *minute * 60;
}

// A local time's parts.
struct Civil {
    int year;
    unsigned month;    // 1 to 12
    unsigned day;      // 1 to 31
    unsigned weekday;  // 0 for Sunday
    int hour, minute, second;
};

Civil CivilOf(std::int64_t wall) {
    std::int64_t days = wall / kDay;
    std::int64_t seconds = wall % kDay;
    if (seconds < 0) {
        seconds += kDay;
        --days;
    }
    const std::chrono::sys_days day{std::chrono::days(days)};
    const std::chrono::year_month_day date(day);
    return {static_cast<int>(date.year()),     static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()), std::chrono::weekday(day).c_encoding(),
            static_cast<int>(seconds / 3600),  static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60)};
}

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Mon, 14 Dec 2026 05:12:00 +0100"
void AppendRfcDate(QByteArray& out, std::int64_t utc, int offset) {
    const Civil c = CivilOf(utc + offset);
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    const int size =
        std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d %c%02d%02d",
                      kWeekdays[c.weekday], c.day, kMonthNames[c.month - 1], c.year, c.hour,
                      c.minute, c.second, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    out.append(text, size);
}

// "Mon Dec 14 05:12:00 2026", as asctime(3) writes it.
void AppendAscTime(QByteArray& out, std::int64_t utc, int offset) {
    const Civil c = CivilOf(utc + offset);
    char text[64];
    const int size =
        std::snprintf(text, sizeof text, "%s %s %2u %02d:%02d:%02d %d", kWeekdays[c.weekday],
                      kMonthNames[c.month - 1], c.day, c.hour, c.minute, c.second, c.year);
    out.append(text, size);
}

// `bytes` as valid UTF-8: a byte that starts no valid sequence becomes
// U+FFFD.
std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t size = lead < 0x80                   ? 1
                           : lead >= 0xC2 && lead < 0xE0 ? 2
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xF0 && lead < 0xF5 ? 4
                                                         : 0;
        bool valid = size > 0 && i + size <= bytes.size();
        for (std::size_t k = 1; valid && k < size; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (valid && size >= 3) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            // No overlong forms, no surrogates, nothing above U+10FFFF.
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0) &&
                    !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (valid) {
            out.append(bytes.substr(i, size));
            i += size;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

bool IsAscii(std::string_view bytes) {
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) > 0x7F) return false;
    return true;
}

bool HasLongLine(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end - start > kLongestLine) return true;
        start = end + 1;
    }
    return false;
}

// The body in quoted-printable (RFC 2045): lines of at most 76 characters.
void AppendQuotedPrintable(QByteArray& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t column = 0;
    const auto put = [&](const char* piece, std::size_t size) {
        if (column + size > kQuotedPrintableLine - 1) {
            out += "=\n";
            column = 0;
        }
        out.append(piece, static_cast<qsizetype>(size));
        column += size;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            out += '\n';
            column = 0;
            continue;
        }
        const bool atLineEnd = i + 1 == text.size() || text[i + 1] == '\n';
        const bool plain =
            (b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !atLineEnd);
        if (plain) {
            put(&text[i], 1);
        } else {
            const char escaped[] = {'=', kHex[b >> 4], kHex[b & 0xF]};
            put(escaped, 3);
        }
    }
}

// mboxrd quoting: a line that starts with "From " after any number of '>'
// gets one more '>'.
void AppendQuotedFromLines(QByteArray& out, std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::size_t i = start;
        while (i < end && text[i] == '>') ++i;
        if (text.substr(i, end - i).starts_with("From ")) out += '>';
        Append(out, text.substr(start, end - start));
        start = end;
    }
}

}  // namespace

// The first 16 bytes of SHA-256 over the name, a NUL and the bytes, in
// lower-case hex: archives made before know their letters by these digits.
QByteArray MessageIdDigits(std::string_view name, std::string_view bytes) {
    Sha256 hash;
    hash.Add(name);
    hash.Add(std::string_view("\0", 1));
    hash.Add(bytes);
    const Sha256::Digest digest = hash.Finish();
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray digits(32, Qt::Uninitialized);
    char* out = digits.data();
    for (std::size_t i = 0; i < 16; ++i) {
        *out++ = kHex[digest[i] >> 4];
        *out++ = kHex[digest[i] & 0xF];
    }
    return digits;
}

int MessageIdDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string MessageIdField(std::string_view name, std::string_view bytes) {
    const QByteArray digits = MessageIdDigits(name, bytes);
    return MessageIdField(
        std::string_view(digits.constData(), static_cast<std::size_t>(digits.size())));
}

std::string MessageIdField(std::string_view digits) {
    std::string field;
    field.reserve(64);
    field += '<';
    field.append(digits);
    field += ".korvel@";
    field += kDomain;
    field += '>';
    return field;
}

MailMessage FormatMessage(const LetterFile& letter) {
    const LetterParts parts = ReadLetterParts(letter.bytes);
    MailMessage message;
    message.id = MessageIdDigits(letter.name, letter.bytes);

    const std::optional<std::int64_t> wall = LocalTimeOf(parts.date);
    Moment moment;
    if (wall) {
        moment = MomentOf(*wall);
    } else {
        const std::int64_t modified = letter.modified();
        moment = Moment{modified, OffsetAt(modified)};
    }
    message.seconds = moment.utc;
    message.offset = moment.offset;
    message.date =
        QDateTime::fromSecsSinceEpoch(message.seconds, Qt::OffsetFromUTC, message.offset);

    const std::string from = OneLine(parts.from);
    message.fromAddress = QByteArray::fromStdString(Address(from));

    std::string_view body = parts.body;
    std::string ended;
    if (!body.ends_with('\n')) body = ended = parts.body + '\n';
    const bool longLine = HasLongLine(body);
    const char* encoding = longLine ? "quoted-printable" : IsAscii(body) ? "7bit" : "8bit";

    QByteArray& text = message.text;
    text.reserve(512 + static_cast<qsizetype>(body.size()) * (longLine ? 3 : 1));
    text += "From: ";
    AppendMailbox(text, from);
    text += '\n';
    bool firstRecipient = true;
    for (const std::string& written : parts.to) {
        const std::string name = OneLine(written);
        if (name.empty()) continue;
        text += firstRecipient ? "To: " : ",\n ";
        AppendMailbox(text, name);
        firstRecipient = false;
    }
    if (!firstRecipient) text += '\n';
    AppendTextField(text, "Subject", OneLine(parts.subject));
    text += "Date: ";
    AppendRfcDate(text, message.seconds, message.offset);
    text += "\nMessage-ID: <" + message.id + ".korvel@" + kDomain + ">\n";
    text += "MIME-Version: 1.0\n";
    text += "Content-Type: text/plain; charset=utf-8\n";
    text += "Content-Transfer-Encoding: ";
    text += encoding;
    text += '\n';
    AppendTextField(text, "X-Korvel-File", ValidUtf8(letter.name));
    text += '\n';
    if (longLine)
        AppendQuotedPrintable(text, body);
    else
        Append(text, body);
    return message;
}

QByteArray MboxEntry(const MailMessage& message) {
    QByteArray entry;
    entry.reserve(message.text.size() + 128);
    entry += "From " + message.fromAddress + " ";
    AppendAscTime(entry, message.seconds, message.offset);
    entry += '\n';
    AppendQuotedFromLines(entry, std::string_view(message.text.constData(),
                                                  static_cast<std::size_t>(message.text.size())));
    entry += '\n';
    return entry;
}

std::string MaildirFileName(const MailMessage& message, char infoSeparator) {
    return message.id.toStdString() + ".korvel" + infoSeparator + "2,S";
}

}  // namespace korvel
