#include "cli/row_output.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

#include "cli/texts.h"
#include "qtglue/text_codec.h"
#include "reading/message_text.h"

namespace korvel {

namespace {

constexpr std::size_t kColumns = 4;
constexpr qsizetype kGap = 2;
// How narrow the sender and the subject get on a narrow terminal.
constexpr qsizetype kNarrowestSender = 8;
constexpr qsizetype kNarrowestSubject = 10;

// What each byte of a row's field shows as: the UTF-8 form of
// Visible(RowFieldText()) of it, and how many columns that takes (none for
// the NUL, which ends the field). Printable ASCII shows as itself.
struct ByteForms {
    std::array<std::string, 256> form;
    std::array<unsigned char, 256> width{};
    std::array<bool, 256> itself{};
};

const ByteForms& FieldByteForms() {
    static const ByteForms forms = [] {
        ByteForms table;
        for (std::size_t b = 1; b < table.form.size(); ++b) {
            const char byte = static_cast<char>(b);
            table.form[b] = Visible(RowFieldText(std::string_view(&byte, 1))).toStdString();
            table.width[b] = ShownInCaretNotation(static_cast<unsigned char>(b)) ? 2 : 1;
            table.itself[b] = table.form[b] == std::string_view(&byte, 1);
        }
        return table;
    }();
    return forms;
}

// Whether every byte of `field` is printable ASCII, which shows as itself
// one column wide: the rows' fields nearly always are. Eight bytes are
// looked at a step, as one number: a byte below 0x20 (a control or the
// NUL) or above 0x7E sets its top bit in one of the two sums.
bool AllPrintableAscii(std::string_view field) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kTops = 0x8080808080808080ULL;
    std::size_t at = 0;
    for (; at + 8 <= field.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, field.data() + at, 8);
        const std::uint64_t below = (word - 0x20 * kOnes) & ~word;          // a byte under 0x20
        const std::uint64_t above = (word + (0x80 - 0x7F) * kOnes) | word;  // one over 0x7E
        if (((below | above) & kTops) != 0) return false;
    }
    for (; at < field.size(); ++at) {
        const auto byte = static_cast<unsigned char>(field[at]);
        if (byte < 0x20 || byte > 0x7E) return false;
    }
    return true;
}

// How wide Visible(RowFieldText(field)) is, from the bytes alone: up to the
// first NUL, one character a byte (Windows-1252 has no control beyond
// ASCII's), two for a control in caret notation.
qsizetype FieldWidth(std::string_view field) {
    if (AllPrintableAscii(field)) return static_cast<qsizetype>(field.size());
    const ByteForms& forms = FieldByteForms();
    qsizetype width = 0;
    for (const char c : field) {
        const unsigned char w = forms.width[static_cast<unsigned char>(c)];
        if (w == 0) break;
        width += w;
    }
    return width;
}

// What Visible(RowFieldText(field)) gives, as UTF-8, straight from the
// bytes: runs of bytes that show as themselves appended at once, every
// other byte's form from the table.
void AppendVisibleField(std::string& line, std::string_view field) {
    if (AllPrintableAscii(field)) {
        line.append(field);
        return;
    }
    const ByteForms& forms = FieldByteForms();
    const char* at = field.data();
    const char* const end = at + field.size();
    while (at < end) {
        const char* run = at;
        while (at < end && forms.itself[static_cast<unsigned char>(*at)]) ++at;
        line.append(run, static_cast<std::size_t>(at - run));
        if (at == end || *at == '\0') return;
        line += forms.form[static_cast<unsigned char>(*at)];
        ++at;
    }
}

// True when `number` is printable ASCII alone, as nearly every number is:
// its cell is then its bytes, one column each.
bool IsPlainNumber(std::string_view number) {
    for (const char c : number)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The number's cell as UTF-8, and its width.
qsizetype AppendNumber(std::string& line, std::string_view number) {
    if (IsPlainNumber(number)) {
        line.append(number);
        return static_cast<qsizetype>(number.size());
    }
    const QString cell = Visible(RowNumberText(number));
    line += cell.toStdString();
    return cell.size();
}

std::array<QString, kColumns> Cells(const MessageRow& row) {
    return {RowNumberText(row.Number), RowFieldText(row.From), RowFieldText(row.Subject),
            RowFieldText(row.Date)};
}

// Rows lie where their letters were read, not in list order: a row's text
// is asked of memory this many rows ahead of its turn, so that the waits
// for it overlap.
constexpr std::size_t kRowsAhead = 16;

void PrefetchRow(const MessageRows& rows, const std::vector<std::uint32_t>& which, std::size_t at) {
    if (at + kRowsAhead >= which.size()) return;
    const MessageRow row = rows.Row(which[at + kRowsAhead]);
    __builtin_prefetch(row.FileName.data());
    __builtin_prefetch(row.Date.data());
}

// The widths of the plain columns, each its widest cell's, then made to fit
// `columns` (none when 0): the subject shrinks first, then the sender.
void FitColumns(std::array<qsizetype, kColumns>& widths, int columns) {
    if (columns <= 0) return;
    qsizetype total = kGap * (kColumns - 1);
    for (const qsizetype width : widths) total += width;
    for (const auto& [column, narrowest] : {std::pair{std::size_t{2}, kNarrowestSubject},
                                            std::pair{std::size_t{1}, kNarrowestSender}}) {
        const qsizetype over = total - columns;
        if (over <= 0) return;
        const qsizetype cut = std::min(over, std::max<qsizetype>(widths[column] - narrowest, 0));
        widths[column] -= cut;
        total -= cut;
    }
}

// `cell` in at most `width` characters: cut, with "…" for what is left out.
QString Cut(const QString& cell, qsizetype width) {
    if (cell.size() <= width) return cell;
    return cell.left(width - 1) + u'…';
}

}  // namespace

void DefineRowFormat(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("tsv"),
                      QStringLiteral("One row a line: number, sender, subject, date and file "
                                     "name, tab-separated.")});
    parser.addOption({QStringLiteral("json"),
                      QStringLiteral("A JSON array of objects with number, from, subject, date "
                                     "and file.")});
}

RowFormat ChosenRowFormat(const QCommandLineParser& parser) {
    const bool tsv = parser.isSet(QStringLiteral("tsv"));
    const bool json = parser.isSet(QStringLiteral("json"));
    if (tsv && json) throw UsageError(TwoFormats());
    return tsv ? RowFormat::Tsv : json ? RowFormat::Json : RowFormat::Plain;
}

std::vector<std::uint32_t> AllRows(const MessageRows& rows) {
    std::vector<std::uint32_t> all(rows.Size());
    std::iota(all.begin(), all.end(), 0u);
    return all;
}

void PrintRows(Output& out, const MessageRows& rows, const std::vector<std::uint32_t>& which,
               RowFormat format, int columns) {
    switch (format) {
        case RowFormat::Plain: {
            std::array<qsizetype, kColumns> widths{};
            for (std::size_t place = 0; place < which.size(); ++place) {
                PrefetchRow(rows, which, place);
                const MessageRow row = rows.Row(which[place]);
                widths[0] = std::max(widths[0], IsPlainNumber(row.Number)
                                                    ? static_cast<qsizetype>(row.Number.size())
                                                    : Visible(RowNumberText(row.Number)).size());
                widths[1] = std::max(widths[1], FieldWidth(row.From));
                widths[2] = std::max(widths[2], FieldWidth(row.Subject));
                widths[3] = std::max(widths[3], FieldWidth(row.Date));
            }
            FitColumns(widths, columns);
            // Each line made as UTF-8 bytes straight from the row's fields;
            // a cell is padded to its column's width in characters, as the
            // cells' texts count them. The sender and the subject are cut
            // where the terminal is too narrow for them.
            std::string line;
            for (std::size_t place = 0; place < which.size(); ++place) {
                PrefetchRow(rows, which, place);
                const MessageRow row = rows.Row(which[place]);
                line.clear();
                qsizetype at = AppendNumber(line, row.Number);
                qsizetype column = widths[0] + kGap;  // where the next cell starts
                const std::string_view fields[] = {row.From, row.Subject, row.Date};
                for (std::size_t c = 0; c < std::size(fields); ++c) {
                    if (at < column) line.append(static_cast<std::size_t>(column - at), ' ');
                    at = std::max(at, column);
                    const qsizetype width = FieldWidth(fields[c]);
                    const bool cuttable = c < 2;  // the sender or the subject
                    if (cuttable && width > widths[c + 1]) {
                        line += Cut(Visible(RowFieldText(fields[c])), widths[c + 1])
                                    .toUtf8()
                                    .toStdString();
                        at += widths[c + 1];
                    } else {
                        AppendVisibleField(line, fields[c]);
                        at += width;
                    }
                    column += widths[c + 1] + kGap;
                }
                while (!line.empty() && line.back() == ' ') line.pop_back();
                line += '\n';
                out.Write(QByteArrayView(line));
            }
            return;
        }
        case RowFormat::Tsv:
            for (const std::uint32_t i : which) {
                const MessageRow row = rows.Row(i);
                QStringList fields;
                for (const QString& cell : Cells(row)) fields << Visible(cell);
                fields << Visible(PathFromBytes(std::string(row.FileName)));
                out.Write(fields.join(u'\t') + u'\n');
            }
            return;
        case RowFormat::Json: {
            // An array written one object at a time, so that a long list is
            // never held twice.
            out.Write(QByteArrayView("["));
            bool first = true;
            for (const std::uint32_t i : which) {
                const MessageRow row = rows.Row(i);
                const auto cells = Cells(row);
                const QJsonObject object{
                    {QStringLiteral("number"), cells[0]},
                    {QStringLiteral("from"), cells[1]},
                    {QStringLiteral("subject"), cells[2]},
                    {QStringLiteral("date"), cells[3]},
                    {QStringLiteral("file"), PathFromBytes(std::string(row.FileName))}};
                out.Write(QByteArrayView(first ? "\n  " : ",\n  "));
                out.Write(QByteArrayView(QJsonDocument(object).toJson(QJsonDocument::Compact)));
                first = false;
            }
            out.Write(QByteArrayView(first ? "]\n" : "\n]\n"));
            return;
        }
    }
}

}  // namespace korvel
