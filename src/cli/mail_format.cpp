#include "cli/mail_format.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include "cli/letter_text.h"

namespace korvel {

namespace {

constexpr char kDomain[] = "meridian.invalid";
constexpr qsizetype kLineLimit = 78;
constexpr qsizetype kLongestLine = 998;
// UTF-8 bytes an encoded word holds: 60 base64 characters, so that the word
// with its 12 characters of framing stays within 75.
constexpr qsizetype kWordBytes = 45;
constexpr qsizetype kQuotedPrintableLine = 76;

// Header text on one line: controls as the pane shows them (it shows all but
// the tab so), a tab as a space, no spaces at the ends.
QString OneLine(QString text) {
    text.replace(u'\t', u' ');
    return text.trimmed();
}

// Text that may stand in a header as it is: printable ASCII that no reader
// could take for an encoded word.
bool IsPrintableAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return !text.contains(QStringLiteral("=?"));
}

// `text` as RFC 2047 encoded words, the first after `lead` and each further
// one on a folded line of its own.
QByteArray EncodedWords(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + kWordBytes, utf8.size());
        // Never cut a character: back up to the start of one.
        while (end < utf8.size() && end > start && (utf8[end] & 0xC0) == 0x80) --end;
        if (!words.isEmpty()) words += "\n ";
        words += "=?utf-8?b?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return words;
}

// An unstructured field ("Subject: text").
QByteArray TextField(const char* name, const QString& value) {
    const QByteArray head = QByteArray(name) + ": ";
    if (IsPrintableAscii(value) && head.size() + value.size() <= kLineLimit)
        return head + value.toLatin1() + "\n";
    return head + EncodedWords(value) + "\n";
}

QByteArray LocalPart(const QString& name) {
    const QString plain = name.normalized(QString::NormalizationForm_KD);
    QByteArray local;
    bool dot = false;
    for (const QChar c : plain) {
        const char16_t u = c.unicode();
        const bool letterOrDigit =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (letterOrDigit) {
            if (dot && !local.isEmpty()) local += '.';
            dot = false;
            local += static_cast<char>(u >= u'A' && u <= u'Z' ? u - u'A' + u'a' : u);
            if (local.size() >= 64) break;
        } else if (QChar::category(u) != QChar::Mark_NonSpacing) {
            dot = true;
        }
    }
    return local.isEmpty() ? QByteArray("unknown") : local;
}

QByteArray Address(const QString& name) { return LocalPart(name) + "@" + kDomain; }

// An address field ("From: "Aldric Thornwood" <aldric.thornwood@meridian.invalid>").
QByteArray AddressField(const char* field, const QString& name) {
    const QByteArray head = QByteArray(field) + ": ";
    const QByteArray address = "<" + Address(name) + ">";
    if (name.isEmpty()) return head + Address(name) + "\n";
    QString quoted = name;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    if (IsPrintableAscii(name) && head.size() + quoted.size() + 3 + address.size() <= kLineLimit)
        return head + "\"" + quoted.toLatin1() + "\" " + address + "\n";
    return head + EncodedWords(name) + "\n " + address + "\n";
}

// The system's time zone, found once: finding it reads the system's
// settings, and a date made in "local time" asks the C library, which takes
// a lock of its own and looks at the zone's file each time; the zone's own
// rules, read once, answer without either, on every thread at once.
const QTimeZone& LocalZone() {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

QDateTime LetterDate(const QString& text, std::int64_t modified) {
    const QString simple = text.simplified();
    const qsizetype space = simple.lastIndexOf(u' ');
    if (space > 0) {
        const QDate day = QDate::fromString(simple.left(space), QStringLiteral("MMM d, yyyy"));
        const QTime time = QTime::fromString(simple.mid(space + 1), QStringLiteral("HH:mm"));
        if (day.isValid() && time.isValid()) {
            const QDateTime date(day, time, LocalZone());
            if (date.isValid()) return date;
        }
    }
    return QDateTime::fromSecsSinceEpoch(modified, LocalZone());
}

QByteArray RfcDate(const QDateTime& date) {
    const int offset = date.offsetFromUtc() / 60;
    const int magnitude = offset < 0 ? -offset : offset;
    return QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() +
           (offset < 0 ? " -" : " +") + QByteArray::number(magnitude / 60).rightJustified(2, '0') +
           QByteArray::number(magnitude % 60).rightJustified(2, '0');
}

bool IsAscii(const QByteArray& bytes) {
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) > 0x7F) return false;
    return true;
}

bool HasLongLine(const QByteArray& text) {
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        if (end - start > kLongestLine) return true;
        start = end + 1;
    }
    return false;
}

// The body in quoted-printable (RFC 2045): lines of at most 76 characters.
QByteArray QuotedPrintable(const QByteArray& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    qsizetype column = 0;
    const auto put = [&](const QByteArray& piece) {
        if (column + piece.size() > kQuotedPrintableLine - 1) {
            out += "=\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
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
            put(QByteArray(1, static_cast<char>(b)));
        } else {
            const char escaped[] = {'=', kHex[b >> 4], kHex[b & 0xF]};
            put(QByteArray(escaped, 3));
        }
    }
    return out;
}

// mboxrd quoting: a line that starts with "From " after any number of '>'
// gets one more '>'.
QByteArray QuoteFromLines(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        qsizetype i = start;
        while (i < end && text[i] == '>') ++i;
        if (QByteArrayView(text).sliced(i, end - i).startsWith("From ")) out += '>';
        out += QByteArrayView(text).sliced(start, end - start);
        start = end;
    }
    return out;
}

}  // namespace

MailMessage FormatMessage(const LetterFile& letter) {
    const LetterFields fields = ReadLetterFields(letter.bytes);
    MailMessage message;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(letter.name.data(), static_cast<qsizetype>(letter.name.size())));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArrayView(letter.bytes.data(), static_cast<qsizetype>(letter.bytes.size())));
    message.id = hash.result().toHex().left(32);
    message.date = LetterDate(fields.date, letter.modified);
    const QString from = OneLine(fields.from);
    message.fromAddress = Address(from);

    QByteArray body = fields.body.toUtf8();
    if (!body.endsWith('\n')) body += '\n';
    QByteArray encoding = "7bit";
    if (HasLongLine(body)) {
        encoding = "quoted-printable";
        body = QuotedPrintable(body);
    } else if (!IsAscii(body)) {
        encoding = "8bit";
    }

    QByteArray& text = message.text;
    text += AddressField("From", from);
    if (fields.hasHeaderBlock) text += AddressField("To", OneLine(fields.to));
    text += TextField("Subject", OneLine(fields.subject));
    text += "Date: " + RfcDate(message.date) + "\n";
    text += "Message-ID: <" + message.id + ".korvel@" + kDomain + ">\n";
    text += "MIME-Version: 1.0\n";
    text += "Content-Type: text/plain; charset=utf-8\n";
    text += "Content-Transfer-Encoding: " + encoding + "\n";
    text += TextField(
        "X-Korvel-File",
        QString::fromUtf8(letter.name.data(), static_cast<qsizetype>(letter.name.size())));
    text += "\n";
    text += body;
    return message;
}

QByteArray MboxEntry(const MailMessage& message) {
    const QDateTime& d = message.date;
    const QByteArray when = QLocale::c().toString(d, QStringLiteral("ddd MMM")).toLatin1() + " " +
                            QByteArray::number(d.date().day()).rightJustified(2, ' ') + " " +
                            QLocale::c().toString(d, QStringLiteral("HH:mm:ss yyyy")).toLatin1();
    return "From " + message.fromAddress + " " + when + "\n" + QuoteFromLines(message.text) + "\n";
}

std::string MaildirFileName(const MailMessage& message, char infoSeparator) {
    return message.id.toStdString() + ".korvel" + infoSeparator + "2,S";
}

}  // namespace korvel
