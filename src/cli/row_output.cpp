#include "cli/row_output.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <numeric>

#include "cli/texts.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

constexpr std::size_t kColumns = 4;

// `text` with every control character in caret notation.
QString Visible(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20) {
            shown += u'^';
            shown += QChar(static_cast<char16_t>(c.unicode() + 0x40));
        } else if (c.unicode() == 0x7F) {
            shown += QStringLiteral("^?");
        } else {
            shown += c;
        }
    }
    return shown;
}

// How wide Visible(RowFieldText(field)) is, from the bytes alone: up to the
// first NUL, one character a byte (Windows-1252 has no control beyond
// ASCII's), two for a control in caret notation.
qsizetype FieldWidth(std::string_view field) {
    qsizetype width = 0;
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) break;
        width += byte < 0x20 || byte == 0x7F ? 2 : 1;
    }
    return width;
}

std::array<QString, kColumns> Cells(const MessageRow& row) {
    return {RowNumberText(row.Number), RowFieldText(row.From), RowFieldText(row.Subject),
            RowFieldText(row.Date)};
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
               RowFormat format) {
    switch (format) {
        case RowFormat::Plain: {
            std::array<qsizetype, kColumns> widths{};
            for (const std::uint32_t i : which) {
                const MessageRow row = rows.Row(i);
                widths[0] = std::max(widths[0], Visible(RowNumberText(row.Number)).size());
                widths[1] = std::max(widths[1], FieldWidth(row.From));
                widths[2] = std::max(widths[2], FieldWidth(row.Subject));
                widths[3] = std::max(widths[3], FieldWidth(row.Date));
            }
            for (const std::uint32_t i : which) {
                const auto cells = Cells(rows.Row(i));
                QString line;
                for (std::size_t c = 0; c < kColumns; ++c) {
                    const QString cell = Visible(cells[c]);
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
