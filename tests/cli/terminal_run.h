#pragma once

// Runs korvel-cli as a process of its own on a terminal of the test's own,
// a pseudo-terminal of a given width.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvel::test {

struct TerminalRun {
    int status = -1;
    // What the terminal received, standard output and error together, its
    // lines ended by LF alone.
    QString screen;
};

// Runs the program `program` with `arguments` in `directory` on a terminal
// `columns` wide, COLUMNS set to `columnsVariable` (unset when empty), and
// types `typed` into it once the program has written `prompt` (nothing when
// `prompt` is empty).
TerminalRun RunOnTerminal(const QString& program, const QStringList& arguments,
                          const QString& directory, int columns, const QString& columnsVariable,
                          const QString& prompt = {}, const QByteArray& typed = {});

// What a person types to end the input (Ctrl-D).
QByteArray EndOfInput();

}  // namespace korvel::test
