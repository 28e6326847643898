/*
 * Finds the letters of a mail folder that hold one text and prints their rows. The options are
 * checked first and turned into a row format and the reader's field set. Several reader threads
 * then run one callback at once, and each letter's result goes to a place picked by the letter's
 * index or by the thread's number, so the callback takes no lock of its own. Once reading is done,
 * the matches are gathered, the unreadable letters reported, and the rows put in list order and
 * printed.
 */
#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/letter_search.h"
#include "cli/letters.h"
#include "cli/row_output.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/letter_reader.h"
#include "mailstore/list_order.h"
#include "mailstore/message_rows.h"
#include "mailstore/message_summary.h"
#include "mailstore/texts.h"
#include "reading/message_text.h"

namespace korvel {

namespace {

// Where a search looks.
struct SearchFields {
    // These defaults are the search when --in is absent. The help text of --in in Define names the
    // same three fields, so the two must change together.
    bool from = true;
    bool to = false;
    bool subject = true;
    bool text = true;
};

// Once --in is given, only the fields it names count, so the set starts out all false. The option
// may be repeated and empty parts are skipped: "--in from,,to --in text" gives from, to and text.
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
    // Reached with nothing chosen when the values hold no name at all, as with "--in ,": an
    // unknown name has already thrown above.
    if (!fields.from && !fields.to && !fields.subject && !fields.text)
        throw UsageError(UnknownSearchField(QString()));
    return fields;
}

// The letter reader's field set of what the options chose.
LetterFieldSet FieldSetOf(const SearchFields& where) {
    LetterFieldSet fields;
    if (where.from) fields.Add(SearchField::From);
    if (where.to) fields.Add(SearchField::To);
    if (where.subject) fields.Add(SearchField::Subject);
    if (where.text) fields.Add(SearchField::Text);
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
        const QString& needle = arguments.first();
        if (needle.isEmpty()) throw UsageError(NoSearchText());
        // Both throw UsageError on a bad choice, so they come before the folder is opened and any
        // letter is read.
        const RowFormat format = ChosenRowFormat(parser);
        const SearchFields where = ChosenFields(parser);

        const MailFolder folder = context.OpenMailDirectory();
        // One pass over the letters, several read at once: each is read
        // whole once and matched as it lies in the reader's buffer, and only
        // a letter that holds the text gets its row, made from its header
        // lines as the scan makes it; the rows are put in list order at the
        // end. What each letter gave is kept (a byte a letter), its text
        // never.
        LetterListing listing = ListMessageEntries(folder.directory);
        // Sizes everything below that is kept per letter. The vectors are not resized while the
        // readers run, so each thread can write the element of its own letter without moving
        // another's.
        const std::size_t count = listing.Size();
        const LetterReadOptions options = WholeLetters();
        // Bounds the thread numbers the callback gets, which index `headers`; it is worked out
        // from the same options that ReadLetters is given.
        const unsigned readers = MostReaderThreads(count, options);
        const NumberOrder order;
        MessageRowSlots rowSlots(count, listing.NameBytes());
        RowCollector keys(order, count, readers);
        // NoMatch is the starting value, so the callback can simply return for a letter without
        // the text. Each element is a whole char, which threads can write side by side, as they
        // could not with the packed bits of a vector<bool>.
        std::vector<Outcome> outcomes(count, Outcome::NoMatch);
        std::vector<std::string> reasons(count);
        // One header per thread, used again for each matching letter that thread reads.
        std::vector<MessageHeader> headers(readers);
        // Shared by the readers: it is only read.
        const LetterSearch search(needle);
        const LetterFieldSet fields = FieldSetOf(where);
        ReadLetters(
            folder.directory, listing, options, [&](const LetterRead& letter, unsigned thread) {
                const std::size_t i = letter.index;
                // Whatever goes wrong with one letter becomes that letter's outcome and reason,
                // and the search goes on with the others. The bad_alloc handler has to stand
                // before the one for std::exception, its base class, or it would never be reached.
                try {
                    if (!letter.Read()) throw LetterUnreadable(IoErrorText(letter.errorCode));
                    if (letter.tooLarge) throw LetterUnreadable(LetterTooLarge().toStdString());
                    if (!search.Holds(letter.bytes, fields)) return;
                    MessageHeader& header = headers[thread];
                    ReadMessageSummary(letter.bytes, header);
                    const std::size_t numberLength = MessageNumberLength(letter.name);
                    rowSlots.Put(i, letter.name, numberLength, header.From, header.Subject,
                                 header.Date);
                    keys.Add(thread, i, letter.name.substr(0, numberLength));
                    // Set last: if making the row or its key throws, a handler marks the letter
                    // Unreadable instead, and it stays out of `matched`.
                    outcomes[i] = Outcome::Match;
                } catch (const LetterUnreadable& error) {
                    outcomes[i] = Outcome::Unreadable;
                    reasons[i] = error.what();
                } catch (const std::bad_alloc&) {
                    outcomes[i] = Outcome::Unreadable;
                    reasons[i] = OutOfMemory().toStdString();
                } catch (const std::exception& error) {
                    outcomes[i] = Outcome::Unreadable;
                    reasons[i] =
                        UnexpectedFailure(QString::fromLocal8Bit(error.what())).toStdString();
                } catch (...) {
                    outcomes[i] = Outcome::Unreadable;
                    reasons[i] = UnexpectedFailure(QString()).toStdString();
                }
            });
        std::vector<std::uint32_t> matched;
        // Back on the calling thread, so failures are reported one at a time and in the listing's
        // order, however the readers interleaved. `matched` comes out in ascending index order;
        // list order is made later from the keys.
        for (std::size_t i = 0; i < count; ++i) {
            if (outcomes[i] == Outcome::Match) matched.push_back(static_cast<std::uint32_t>(i));
            if (outcomes[i] != Outcome::Unreadable) continue;
            const std::string name(listing.Name(i));
            context.FailLetter(name,
                               WhyUnreadable(folder, name, QString::fromStdString(reasons[i])));
        }
        // The names are needed up to the loop above, which copies each one it reports; from here
        // on the rows stand without the listing.
        listing.Free();
        // The order taken from the keys covers the matches alone, so `rows` is already in list
        // order and AllRows can print it from first to last.
        const MessageRows rows = rowSlots.Take(keys.TakeOrder(std::move(matched)));
        PrintRows(context.Out(), rows, AllRows(rows), format, context.SetUp().terminalColumns);
        return kExitOk;
    }
};
}  // namespace

std::unique_ptr<Command> MakeSearchCommand() { return std::make_unique<SearchCommand>(); }

}  // namespace korvel
