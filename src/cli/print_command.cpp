/*
 * Turns a command line into a print job and hands it to whatever letter printer the program was
 * set up with. Define declares the options the parser accepts, and Run then reads them back,
 * checks them and fills a LetterPrintJob. Misuse of the command line is thrown as UsageError,
 * while a PDF file in the way or a missing printer is thrown as CommandFailure. The command object
 * holds no state, so everything a run needs comes from the context and the parser.
 */
#include "cli/command.h"
#include "cli/letter_printer.h"
#include "cli/texts.h"
#include "mailstore/mailbox_file.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

// Define and Run both take the option names from these functions, so a renamed option cannot be
// declared under one name and looked up under another.
QString PrinterOption() { return QStringLiteral("printer"); }
QString PdfOption() { return QStringLiteral("pdf"); }
QString CopiesOption() { return QStringLiteral("copies"); }
QString ForceOption() { return QStringLiteral("force"); }

// As many copies as the window's print dialog offers.
constexpr int kMostCopies = 999;

// Reads the command line; the letters are laid out and printed by the
// program's LetterPrinter.
class PrintCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("print"); }
    QString Synopsis() const override {
        return QStringLiteral(
            "[--printer NAME | --pdf FILE [--force]] [--copies N] NUMBER|FILE ...");
    }
    QString Summary() const override {
        return QStringLiteral(
            "Prints each letter as the window prints it, or writes them into one PDF file.");
    }
    void Define(QCommandLineParser& parser) const override {
        parser.addOption({PrinterOption(),
                          QStringLiteral("The printer (default: the system's default printer)."),
                          QStringLiteral("NAME")});
        parser.addOption({PdfOption(), QStringLiteral("Write one PDF file instead of printing."),
                          QStringLiteral("FILE")});
        parser.addOption({ForceOption(), QStringLiteral("Replace the PDF file if there is one.")});
        parser.addOption({CopiesOption(), QStringLiteral("Copies of each letter (default 1)."),
                          QStringLiteral("N"), QStringLiteral("1")});
        parser.addPositionalArgument(QStringLiteral("letters"),
                                     QStringLiteral("Letters, by number or file name."),
                                     QStringLiteral("NUMBER|FILE ..."));
    }

    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        LetterPrintJob job;
        job.letters = parser.positionalArguments();
        if (job.letters.isEmpty()) throw UsageError(NoLetterGiven());
        if (parser.isSet(PrinterOption()) && parser.isSet(PdfOption()))
            throw UsageError(PrinterAndPdf());
        bool number = false;
        // Without --copies the parser gives the default "1" from Define, which passes through the
        // same check. Text that is no integer, such as "two", leaves number false; "0" and "1000"
        // convert but fall outside 1 to 999.
        job.copies = parser.value(CopiesOption()).toInt(&number);
        if (!number || job.copies < 1 || job.copies > kMostCopies)
            throw UsageError(BadCopies(parser.value(CopiesOption()), kMostCopies));
        if (parser.isSet(PrinterOption())) job.printer = parser.value(PrinterOption());
        if (parser.isSet(PdfOption())) {
            job.pdfFile = parser.value(PdfOption());
            // A file that is there is replaced only when asked to (the save
            // refuses one that comes meanwhile).
            const std::string path = context.UserPath(*job.pdfFile);
            const PathParts parts = SplitPath(path);
            job.replacePdf = parser.isSet(ForceOption());
            // With --force the folder is not even opened here.
            if (!job.replacePdf && EntryExists(DirectoryHandle::Open(parts.folder), parts.name))
                throw CommandFailure(ExportTargetExists(PathFromBytes(path)));
        }

        // Fetched last, so mistakes in the arguments are reported even where nothing can be
        // printed.
        const LetterPrinter* printer = context.SetUp().letterPrinter;
        if (printer == nullptr) throw CommandFailure(CannotPrint(context.SetUp().noPrinterReason));
        return printer->Print(context, job);
    }
};

}  // namespace

std::unique_ptr<Command> MakePrintCommand() { return std::make_unique<PrintCommand>(); }

}  // namespace korvel
