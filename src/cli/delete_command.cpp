/*
 * Deletes the letters named on the command line, one file at a time, with a yes/no question before
 * each unless --yes is given. Usage is checked before the mail directory is opened, then the
 * arguments become file names and each is asked about and deleted in turn. Failures gather in the
 * context, and letters already deleted stay deleted when a later one fails.
 */
#include "cli/command.h"
#include "cli/letters.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/mail_directory.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

class DeleteCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("delete"); }
    QString Synopsis() const override { return QStringLiteral("[--yes] NUMBER|FILE ..."); }
    QString Summary() const override {
        return QStringLiteral("Deletes each letter's file, asking first on a terminal.");
    }
    void Define(QCommandLineParser& parser) const override {
        parser.addOption({{QStringLiteral("y"), QStringLiteral("yes")},
                          QStringLiteral("Delete without asking (needed without a terminal).")});
        parser.addPositionalArgument(QStringLiteral("letters"),
                                     QStringLiteral("Letters, by number or file name."),
                                     QStringLiteral("NUMBER|FILE ..."));
    }
    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        const QStringList arguments = parser.positionalArguments();
        if (arguments.isEmpty()) throw UsageError(NoLetterGiven());
        const bool ask = !parser.isSet(QStringLiteral("yes"));
        if (ask && !context.SetUp().inputIsTerminal) throw UsageError(DeleteWithoutTerminal());
        const MailFolder folder = context.OpenMailDirectory();
        // NamedLetters runs once, before the first question, so deleting a file does not make the
        // remaining arguments resolve anew.
        for (const std::string& name : NamedLetters(context, folder, arguments)) {
            if (ask) {
                context.Ask(DeletePrompt(PathFromBytes(name)));
                const std::optional<QString> answer = context.ReadAnswer();
                if (!answer) break;  // no more answers: nothing more is deleted
                // "y", "Y" or "Yes" deletes; any other answer, an empty line included, keeps this
                // letter and goes on to the next.
                if (answer->compare(u"y", Qt::CaseInsensitive) != 0 &&
                    answer->compare(u"yes", Qt::CaseInsensitive) != 0)
                    continue;
            }
            // Caught inside the loop, so that one letter's IoError does not keep the rest from
            // being deleted.
            try {
                DeleteMessageFile(folder.directory, name);
            } catch (const IoError& error) {
                context.FailLetter(name, WhyNotDeleted(folder, name, error.Code(),
                                                       QString::fromStdString(error.what())));
            }
        }
        // Returned even after failed deletions: FailLetter has recorded those in the context's
        // Status().
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeDeleteCommand() { return std::make_unique<DeleteCommand>(); }

}  // namespace korvel
