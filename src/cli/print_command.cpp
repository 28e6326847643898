#include <QApplication>

#include <deque>
#include <memory>

#include "cli/command.h"
#include "cli/letter_print.h"
#include "cli/letters.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "printing/pdf_output.h"
#include "printing/print_request.h"
#include "printing/print_submission.h"
#include "printing/printer_request.h"
#include "printing/texts.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

QString PrinterOption() { return QStringLiteral("printer"); }
QString PdfOption() { return QStringLiteral("pdf"); }
QString CopiesOption() { return QStringLiteral("copies"); }

// Each letter laid out as the window prints it, on a printer (the print
// system's default one unless named) through the window's own submission,
// a job per copy, or into one PDF file holding every letter in the order
// named.
class PrintCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("print"); }
    QString Synopsis() const override {
        return QStringLiteral("[--printer NAME | --pdf FILE] [--copies N] NUMBER|FILE ...");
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
        parser.addOption({CopiesOption(),
                          QStringLiteral("Copies of each letter (default 1)."),
                          QStringLiteral("N"), QStringLiteral("1")});
        parser.addPositionalArgument(QStringLiteral("letters"),
                                     QStringLiteral("Letters, by number or file name."),
                                     QStringLiteral("NUMBER|FILE ..."));
    }

    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        const QStringList arguments = parser.positionalArguments();
        if (arguments.isEmpty()) throw UsageError(NoLetterGiven());
        if (parser.isSet(PrinterOption()) && parser.isSet(PdfOption()))
            throw UsageError(PrinterAndPdf());
        bool number = false;
        const int copies = parser.value(CopiesOption()).toInt(&number);
        if (!number || copies < 1 || copies > kMostCopies)
            throw UsageError(BadCopies(parser.value(CopiesOption()), kMostCopies));

        // Where the print goes, settled before any letter is read: a printer
        // that is not there is one failure, not one for each letter.
        PrintRequest request;
        QString where;
        try {
            if (parser.isSet(PdfOption())) {
                where = PathFromBytes(context.UserPath(parser.value(PdfOption())));
                request = PdfFileRequest(where);
            } else {
                const QString printer = parser.isSet(PrinterOption())
                                            ? parser.value(PrinterOption())
                                            : DefaultPrinterName();
                where = printer;
                request = PrinterRequest(printer);
            }
        } catch (const GeneralError& error) {
            // What could not be had is named, when it has a name.
            const QString reason = QString::fromStdString(error.what());
            throw CommandFailure(where.isEmpty() ? reason
                                                 : QStringLiteral("%1: %2").arg(where, reason));
        }
        request.copies = copies;

        const MailFolder folder = context.OpenMailDirectory();
        const int viewportWidth = OpenedPaneViewportWidth();
        std::deque<TPrintBuffer> buffers;
        std::vector<const TPrintBuffer*> laidOut;
        for (const std::string& name : NamedLetters(context, folder, arguments)) {
            TPrintBuffer& buffer = buffers.emplace_back();
            try {
                FillWithLetter(buffer, ReadLetter(folder.directory, name).bytes, name,
                               viewportWidth);
            } catch (const LetterUnreadable& error) {
                context.FailLetter(name, QString::fromStdString(error.what()));
                buffers.pop_back();
                continue;
            }
            laidOut.push_back(&buffer);
        }
        if (laidOut.empty()) return kExitFailed;

        if (!request.pdfFile.isEmpty()) {
            // The file's title, as a printer's job is named.
            request.title = PrintJobName(laidOut.size() == 1 ? laidOut.front()->Source() : QString());
            // One file or none: a failure leaves an older file as it was.
            try {
                SavePdfFile(laidOut, request);
            } catch (const GeneralError& error) {
                throw CommandFailure(QString::fromStdString(error.what()));
            }
            context.Out().Write(PdfWritten(static_cast<qsizetype>(laidOut.size()), where));
            return kExitOk;
        }
        const std::unique_ptr<PrintSubmitter> submitter = PlatformPrintSubmitter();
        for (const TPrintBuffer* buffer : laidOut) {
            try {
                PrintAsRequested(*buffer, request, *submitter, PrintJobName(buffer->Source()));
            } catch (const GeneralError& error) {
                context.FailLetter(PathToBytes(buffer->Source()),
                                   QString::fromStdString(error.what()));
                continue;
            }
            context.Out().Write(LetterPrinted(buffer->Source(), copies, where));
        }
        return kExitOk;
    }

private:
    // As many as the window's print dialog offers.
    static constexpr int kMostCopies = 999;
};

}  // namespace

std::unique_ptr<Command> MakePrintCommand() { return std::make_unique<PrintCommand>(); }

}  // namespace korvel
