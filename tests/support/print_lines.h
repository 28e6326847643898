#pragma once

// Print buffers for the printing tests.

#include <QString>
#include <QStringList>

#include "reading/print_buffer.h"

namespace korvel::test {

// "Line0001" to "Line<count>": one word a line, each of its own, so that the
// words read back from a printed page name the lines it holds.
inline QStringList NumberedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("Line%1").arg(i, 4, 10, QChar('0'));
    return lines;
}

// A print buffer holding `lines`.
inline TPrintBuffer BufferOf(QStringList lines) {
    TPrintBuffer buffer;
    buffer.ReplaceWith(std::move(lines));
    return buffer;
}

}  // namespace korvel::test
