#include <atomic>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/letter_text.h"
#include "cli/letters.h"
#include "cli/row_output.h"
#include "cli/texts.h"

namespace korvel {

namespace {

// Where a search looks.
struct SearchFields {
    bool from = true;
    bool subject = true;
    bool text = true;
};

SearchFields ChosenFields(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("in"))) return {};
    SearchFields fields{false, false, false};
    for (const QString& value : parser.values(QStringLiteral("in"))) {
        for (const QString& field : value.split(u',', Qt::SkipEmptyParts)) {
            if (field == u"from") {
                fields.from = true;
            } else if (field == u"subject") {
                fields.subject = true;
            } else if (field == u"text") {
                fields.text = true;
            } else {
                throw UsageError(UnknownSearchField(field));
            }
        }
    }
    if (!fields.from && !fields.subject && !fields.text)
        throw UsageError(UnknownSearchField(QString()));
    return fields;
}

// What reading one letter gave.
enum class Outcome : char { NoMatch, Match, Unreadable };

class SearchCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("search"); }
    QString Synopsis() const override {
        return QStringLiteral("[--tsv | --json] [--in from,subject,text] TEXT");
    }
    QString Summary() const override {
        return QStringLiteral(
            "Lists the letters whose sender, subject or text holds TEXT, in any letter case.");
    }
    void Define(QCommandLineParser& parser) const override {
        DefineRowFormat(parser);
        parser.addOption({QStringLiteral("in"),
                          QStringLiteral("Where to look: from, subject, text (the letter below "
                                         "its header), separated by commas; all three unless "
                                         "given."),
                          QStringLiteral("FIELDS")});
        parser.addPositionalArgument(QStringLiteral("text"), QStringLiteral("The text to find."),
                                     QStringLiteral("TEXT"));
    }
    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        const QStringList arguments = parser.positionalArguments();
        if (arguments.size() != 1) throw UsageError(NoSearchText());
        const QString needle = arguments.first();
        if (needle.isEmpty()) throw UsageError(NoSearchText());
        const RowFormat format = ChosenRowFormat(parser);
        const SearchFields fields = ChosenFields(parser);

        const MailFolder folder = context.OpenMailDirectory();
        const MessageRows rows = ListLetters(context, folder);
        // Every letter is read whole, several at once; what each gave is
        // kept (one byte a letter), the text never.
        std::vector<Outcome> outcomes(rows.Size(), Outcome::NoMatch);
        std::vector<std::string> reasons(rows.Size());
        ForEachInParallel(rows.Size(), [&](std::size_t i) {
            const std::string name(rows.Row(i).FileName);
            try {
                const LetterFields letter = ReadLetterFields(ReadLetter(folder.directory, name).bytes);
                const auto holds = [&](const QString& text) {
                    return text.contains(needle, Qt::CaseInsensitive);
                };
                const bool match = (fields.from && holds(letter.from)) ||
                                   (fields.subject && holds(letter.subject)) ||
                                   (fields.text && holds(letter.body));
                outcomes[i] = match ? Outcome::Match : Outcome::NoMatch;
            } catch (const LetterUnreadable& error) {
                outcomes[i] = Outcome::Unreadable;
                reasons[i] = error.what();
            } catch (...) {
                outcomes[i] = Outcome::Unreadable;
                reasons[i] = "out of memory";
            }
        });
        std::vector<std::uint32_t> found;
        for (std::size_t i = 0; i < rows.Size(); ++i) {
            if (outcomes[i] == Outcome::Match) found.push_back(static_cast<std::uint32_t>(i));
            if (outcomes[i] == Outcome::Unreadable)
                context.FailLetter(std::string(rows.Row(i).FileName),
                                   QString::fromStdString(reasons[i]));
        }
        PrintRows(context.Out(), rows, found, format);
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeSearchCommand() { return std::make_unique<SearchCommand>(); }

}  // namespace korvel
