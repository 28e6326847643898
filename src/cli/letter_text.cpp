#include "cli/letter_text.h"

#include <QStringList>

#include "reading/message_loader.h"

namespace korvel {

namespace {

bool IsDashedLine(const QString& line) {
    if (line.isEmpty()) return false;
    for (const QChar c : line)
        if (c != u'-') return false;
    return true;
}

}  // namespace

LetterFields ReadLetterFields(const std::string& bytes) {
    const QStringList lines = MessagePaneText(bytes).split(u'\n');
    const auto line = [&](qsizetype i) { return i < lines.size() ? lines[i] : QString(); };
    LetterFields fields;
    fields.hasHeaderBlock = IsDashedLine(line(4));
    if (!fields.hasHeaderBlock) {
        fields.body = lines.join(u'\n');
        return fields;
    }
    fields.from = line(0).mid(6);
    fields.to = line(1).mid(4);
    fields.subject = line(2).mid(9);
    fields.date = line(3).mid(10, 18);
    fields.body = lines.mid(5).join(u'\n');
    return fields;
}

}  // namespace korvel
