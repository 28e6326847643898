/*
 * Prints the letters named on the command line, one after another, as text. Run has NamedLetters
 * turn the arguments into file names, then reads, converts and writes each letter before it turns
 * to the next. A letter that cannot be read is reported through the context and passed over.
 */
#include "cli/command.h"
#include "cli/letters.h"
#include "cli/texts.h"
#include "qtglue/text_codec.h"
#include "reading/message_loader.h"

namespace korvel {

namespace {

class ShowCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("show"); }
    QString Synopsis() const override { return QStringLiteral("NUMBER|FILE ..."); }
    QString Summary() const override {
        return QStringLiteral("Shows each letter's text as the window's message pane does.");
    }
    void Define(QCommandLineParser& parser) const override {
        parser.addPositionalArgument(QStringLiteral("letters"),
                                     QStringLiteral("Letters, by number or file name."),
                                     QStringLiteral("NUMBER|FILE ..."));
    }
    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        const QStringList arguments = parser.positionalArguments();
        if (arguments.isEmpty()) throw UsageError(NoLetterGiven());
        const MailFolder folder = context.OpenMailDirectory();
        const std::vector<std::string> letters = NamedLetters(context, folder, arguments);
        // Several letters are told apart as head(1) tells files apart.
        const bool headed = arguments.size() > 1;
        // Stays true until a letter has been written, not merely tried: when the first of two
        // fails, the second still gets its heading, but no blank line before it.
        bool first = true;
        for (const std::string& name : letters) {
            QString text;
            try {
                text = MessagePaneText(ReadLetter(folder.directory, name));
            } catch (const LetterUnreadable& error) {
                context.FailLetter(
                    name, WhyUnreadable(folder, name, QString::fromStdString(error.what())));
                continue;
            }
            // Ends the text with a line break so that the next heading starts on a line of its
            // own: "Hi" becomes "Hi\n", while an empty text stays empty.
            if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
            if (headed) {
                context.Out().Write(QStringLiteral("%1==> %2 <==\n")
                                        .arg(first ? QString() : QStringLiteral("\n"),
                                             Visible(PathFromBytes(name))));
            }
            context.Out().Write(text);
            first = false;
        }
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeShowCommand() { return std::make_unique<ShowCommand>(); }

}  // namespace korvel
