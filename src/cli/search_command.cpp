#include <QStringMatcher>

#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/letter_text.h"
#include "cli/letters.h"
#include "cli/row_output.h"
#include "cli/texts.h"
#include "mailstore/file_system.h"
#include "mailstore/list_order.h"
#include "mailstore/message_rows.h"
#include "mailstore/message_summary.h"

namespace korvel {

namespace {

// Where a search looks.
struct SearchFields {
    bool from = true;
    bool to = false;
    bool subject = true;
    bool text = true;
};

SearchFields ChosenFields(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("in"))) return {};
    SearchFields fields{false, false, false, false};
    for (const QString& value : parser.values(QStringLiteral("in"))) {
        for (const QString& field : value.split(u',', Qt::SkipEmptyParts)) {
            if (field == u"from") {
                fields.from = true;
            } else if (field == u"to") {
                fields.to = true;
            } else if (field == u"subject") {
                fields.subject = true;
            } else if (field == u"text") {
                fields.text = true;
            } else {
                throw UsageError(UnknownSearchField(field));
            }
        }
    }
    if (!fields.from && !fields.to && !fields.subject && !fields.text)
        throw UsageError(UnknownSearchField(QString()));
    return fields;
}

// What reading one letter gave.
enum class Outcome : char { NoMatch, Match, Unreadable };

class SearchCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("search"); }
    QString Synopsis() const override {
        return QStringLiteral("[--tsv | --json] [--in from,subject,to,text] TEXT");
    }
    QString Summary() const override {
        return QStringLiteral(
            "Lists the letters whose sender, subject or text holds TEXT, in any letter case.");
    }
    void Define(QCommandLineParser& parser) const override {
        DefineRowFormat(parser);
        parser.addOption({QStringLiteral("in"),
                          QStringLiteral("Where to look: from, subject, to (the recipients), "
                                         "text (the letter below its header), separated by "
                                         "commas; from, subject and text unless given."),
                          QStringLiteral("FIELDS")});
        parser.addPositionalArgument(
            QStringLiteral("text"),
            QStringLiteral("The text to find, as it stands, spaces included: one argument, so "
                           "quote several words (\"harbour tax\")."),
            QStringLiteral("TEXT"));
    }
    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        const QStringList arguments = parser.positionalArguments();
        if (arguments.size() > 1) throw UsageError(SeveralSearchWords(arguments.join(u' ')));
        if (arguments.isEmpty()) throw UsageError(NoSearchText());
        const QString needle = arguments.first();
        if (needle.isEmpty()) throw UsageError(NoSearchText());
        const RowFormat format = ChosenRowFormat(parser);
        const SearchFields where = ChosenFields(parser);

        const MailFolder folder = context.OpenMailDirectory();
        // One pass over the letters, several read at once: each is read
        // whole once, and only a letter that holds the text gets its row,
        // made from its header lines as the scan makes it; the rows are put
        // in list order at the end. What each letter gave is kept (a byte a
        // letter), its text never.
        std::vector<std::string> names;
        std::size_t nameBytes = 0;
        ForEachMessageEntry(folder.directory, [&](const std::string& name, bool) {
            names.push_back(name);
            nameBytes += name.size();
        });
        const NumberOrder order;
        MessageRowSlots rowSlots(names.size(), nameBytes);
        RowCollector keys(order, names.size(), ParallelThreads(names.size()));
        std::vector<Outcome> outcomes(names.size(), Outcome::NoMatch);
        std::vector<std::string> reasons(names.size());
        // Shared by the readers: it is only read.
        const QStringMatcher matcher(needle, Qt::CaseInsensitive);
        ForEachInParallel(names.size(), [&](std::size_t i, unsigned thread) {
            const std::string& name = names[i];
            try {
                const LetterFile letter = ReadLetter(folder.directory, name);
                const LetterFields fields = ReadLetterFields(letter.bytes);
                const auto holds = [&](const QString& text) { return matcher.indexIn(text) >= 0; };
                if (!(where.from && holds(fields.from)) && !(where.to && holds(fields.to)) &&
                    !(where.subject && holds(fields.subject)) &&
                    !(where.text && holds(fields.body)))
                    return;
                MessageHeader header;
                ReadMessageSummary(letter.bytes, header);
                const std::size_t numberLength = MessageNumberLength(name);
                rowSlots.Put(i, name, numberLength, header.From, header.Subject, header.Date);
                keys.Add(thread, i, std::string_view(name).substr(0, numberLength));
                outcomes[i] = Outcome::Match;
            } catch (const LetterUnreadable& error) {
                outcomes[i] = Outcome::Unreadable;
                reasons[i] = error.what();
            } catch (const std::bad_alloc&) {
                outcomes[i] = Outcome::Unreadable;
                reasons[i] = OutOfMemory().toStdString();
            } catch (const std::exception& error) {
                outcomes[i] = Outcome::Unreadable;
                reasons[i] = UnexpectedFailure(QString::fromLocal8Bit(error.what())).toStdString();
            } catch (...) {
                outcomes[i] = Outcome::Unreadable;
                reasons[i] = UnexpectedFailure(QString()).toStdString();
            }
        });
        std::vector<std::uint32_t> matched;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (outcomes[i] == Outcome::Match) matched.push_back(static_cast<std::uint32_t>(i));
            if (outcomes[i] == Outcome::Unreadable)
                context.FailLetter(
                    names[i], WhyUnreadable(folder, names[i], QString::fromStdString(reasons[i])));
        }
        const MessageRows rows = rowSlots.Take(keys.TakeOrder(std::move(matched)));
        PrintRows(context.Out(), rows, AllRows(rows), format, context.SetUp().terminalColumns);
        return kExitOk;
    }
};
}  // namespace

std::unique_ptr<Command> MakeSearchCommand() { return std::make_unique<SearchCommand>(); }

}  // namespace korvel
