#include "cli/row_output.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "cli/texts.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

constexpr std::size_t kColumns = 4;
constexpr qsizetype kGap = 2;
// How narrow the sender and the subject get on a narrow terminal.
constexpr qsizetype kNarrowestSender = 8;
constexpr qsizetype kNarrowestSubject = 10;

std::array<QString, kColumns> Cells(const MessageRow& row) {
    return {RowNumberText(row.Number), RowFieldText(row.From), RowFieldText(row.Subject),
            RowFieldText(row.Date)};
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
            for (const std::uint32_t i : which) {
                const auto cells = Cells(rows.Row(i));
                for (std::size_t c = 0; c < kColumns; ++c)
                    widths[c] = std::max(widths[c], Visible(cells[c]).size());
            }
            FitColumns(widths, columns);
            for (const std::uint32_t i : which) {
                const auto cells = Cells(rows.Row(i));
                QString line;
                for (std::size_t c = 0; c < kColumns; ++c) {
                    const bool cuttable = c == 1 || c == 2;
                    const QString visible = Visible(cells[c]);
                    const QString cell = cuttable ? Cut(visible, widths[c]) : visible;
                    line += c + 1 < kColumns ? cell.leftJustified(widths[c] + 2) : cell;
                }
                while (line.endsWith(u' ')) line.chop(1);
                out.Write(line + u'\n');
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
