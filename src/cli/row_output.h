#pragma once

// Message list rows on the output, as list and search print them.

#include <QCommandLineParser>

#include <cstdint>
#include <vector>

#include "cli/command.h"
#include "mailstore/message_rows.h"

namespace korvel {

// How rows are printed:
// - Plain: for a person, the number, sender, subject and date in columns as
//   wide as their widest cell, two spaces apart;
// - Tsv: one row a line, the number, sender, subject, date and file name,
//   tab-separated, no header;
// - Json: an array of objects with "number", "from", "subject", "date" and
//   "file".
// The texts are the window's (RowNumberText, RowFieldText). In the plain and
// tab-separated forms a control character shows as in the message pane, in
// caret notation ("^I" for a tab), so that no cell breaks a line or a
// column, nor sends the terminal a command; JSON carries the texts exactly.
enum class RowFormat { Plain, Tsv, Json };

// Adds --tsv and --json to `parser`.
void DefineRowFormat(QCommandLineParser& parser);
// The format the options ask for. Throws UsageError for both.
RowFormat ChosenRowFormat(const QCommandLineParser& parser);

// Prints the rows `which` (indices into `rows`, in the order to print) in
// `format`. On a terminal `columns` wide (0: no terminal), the plain rows
// fit its width: the subject, then the sender, are cut ("…") as far as they
// must, down to a few characters; the number and the date are never cut.
void PrintRows(Output& out, const MessageRows& rows, const std::vector<std::uint32_t>& which,
               RowFormat format, int columns = 0);

// Every row of `rows`, in order.
std::vector<std::uint32_t> AllRows(const MessageRows& rows);

}  // namespace korvel
