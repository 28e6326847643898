#include "cli/letter_text.h"

#include <QStringView>

#include "reading/message_loader.h"

namespace korvel {

namespace {

bool IsDashedLine(QStringView line) {
    if (line.isEmpty()) return false;
    for (const QChar c : line)
        if (c != u'-') return false;
    return true;
}

}  // namespace

LetterFields ReadLetterFields(const std::string& bytes) {
    LetterFields fields;
    const QString text = MessagePaneText(bytes);
    // The first five lines, found where they lie; `next` is where the line
    // after them starts (past the end when there is none).
    constexpr int kHeaderLines = 5;
    QStringView lines[kHeaderLines];
    qsizetype next = 0;
    for (QStringView& line : lines) {
        if (next > text.size()) break;
        qsizetype end = text.indexOf(u'\n', next);
        if (end < 0) end = text.size();
        line = QStringView(text).sliced(next, end - next);
        next = end + 1;
    }
    fields.hasHeaderBlock = IsDashedLine(lines[4]);
    if (!fields.hasHeaderBlock) {
        fields.body = text;
        return fields;
    }
    fields.from = lines[0].mid(6).toString();
    fields.to = lines[1].mid(4).toString();
    fields.subject = lines[2].mid(9).toString();
    fields.date = lines[3].mid(10, 18).toString();
    fields.body = next <= text.size() ? text.sliced(next) : QString();
    return fields;
}

}  // namespace korvel
