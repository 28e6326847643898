#pragma once

// The cases of the one empty display line after a final line end, shared by
// the two layers that must agree on them: the reading layer, which turns a
// laid-out text into display lines (DisplayLines), and the message pane,
// whose layout the main window captures for the print buffer.

#include <QString>
#include <QStringList>
#include <QTest>

namespace korvel::test {

// Adds the columns "text" (lines ending in '\n') and "lines" (the display
// lines of that text in a wide view) and a row per case: only the one empty
// display line after a final line end is left out; empty lines before it
// are display lines like any other.
inline void AddFinalLineEndRows() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no line end") << "a" << QStringList{"a"};
    QTest::newRow("one line end") << "a\n" << QStringList{"a"};
    QTest::newRow("two line ends") << "a\n\n" << QStringList{"a", ""};
    QTest::newRow("three line ends") << "a\n\n\n" << QStringList{"a", "", ""};
    QTest::newRow("only a line end") << "\n" << QStringList{""};
}

}  // namespace korvel::test
