/*
 * Prints the letters of the mail directory as a table, TSV or JSON: ListLetters scans the
 * directory, and PrintRows writes its rows in the chosen format.
 */
#include "cli/command.h"
#include "cli/letters.h"
#include "cli/row_output.h"
#include "cli/texts.h"

namespace korvel {

namespace {

class ListCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("list"); }
    QString Synopsis() const override { return QStringLiteral("[--tsv | --json]"); }
    QString Summary() const override {
        return QStringLiteral(
            "Lists the letters as the window does: number, sender, subject, date.");
    }
    void Define(QCommandLineParser& parser) const override { DefineRowFormat(parser); }
    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        // The command line is checked before the directory is opened, so a usage error comes
        // first.
        if (!parser.positionalArguments().isEmpty()) throw UsageError(ListTakesNoArguments());
        const RowFormat format = ChosenRowFormat(parser);
        const MailFolder folder = context.OpenMailDirectory();
        const MessageRows rows = ListLetters(context, folder);
        PrintRows(context.Out(), rows, AllRows(rows), format, context.SetUp().terminalColumns);
        // Unreadable letters do not change this value; ListLetters has already told them to the
        // context.
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace korvel
