// The Print command with plain values: a dialog that answers with a request
// and a print system that records what it was handed. What it takes (the
// selection, the dialog's answer, a snapshot of the buffer), where a print
// goes (a printer, a PDF file, nowhere), and what it says when copies are
// refused.

#include <functional>
#include <optional>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "mailstore/errors.h"
#include "printing/print_submission.h"
#include "reading/print_buffer.h"
#include "support/fixture.h"
#include "support/print_dialog.h"
#include "ui/print_command.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Answers with `answer` (none: the user cancels), after doing `whileOpen`.
class AnsweringDialog final : public PrintDialogRunner {
public:
    std::optional<PrintRequest> Run(QWidget*) override {
        ++runs;
        if (whileOpen) whileOpen();
        return answer;
    }
    std::optional<PrintRequest> answer;
    std::function<void()> whileOpen;
    int runs = 0;
};

// Records what it is handed, and takes copies until the copy `refuseAt`
// (counted from 1), which it refuses; at 0 it refuses the print before any
// copy, at -1 nothing.
class RecordingSubmitter final : public PrintSubmitter {
public:
    CopySender Prepare(const TPrintBuffer& buffer, const PrintRequest& request,
                       const QString& jobName) override {
        ++prepared;
        lines = buffer.Lines();
        handed = request;
        name = jobName;
        if (refuseAt == 0) throw GeneralError(kRefusal);
        return [this] {
            if (taken + 1 == refuseAt) throw GeneralError(kRefusal);
            ++taken;
        };
    }
    static constexpr char kRefusal[] = "Printer Office refused the job: Quota limit reached";
    int refuseAt = -1;
    int prepared = 0;
    int taken = 0;
    QStringList lines;
    PrintRequest handed;
    QString name;
};

TPrintBuffer Letter(const QString& source) {
    TPrintBuffer buffer;
    buffer.ReplaceWith({"From: Aldric Thornwood", "", "Welcome to the Ember Coast."}, source);
    return buffer;
}

// A request on the printer Office with choices of every kind.
PrintRequest OnOffice(int copies) {
    PrintRequest request = PrinterRequest("Office", copies);
    request.pages.addRange(2, 3);
    request.choices.sides = Sides::LongEdge;
    request.choices.grayscale = true;
    request.choices.media = "A5";
    request.choices.systemOptions = {{"InputSlot", "Manual"}};
    return request;
}

}  // namespace

class TestPrintCommand : public QObject {
    Q_OBJECT

private slots:
    // Without a selected row the dialog never shows; a cancelled dialog and
    // one that asks for no copies print nothing.
    void stopsEarly() {
        const TPrintBuffer buffer = Letter("0010.msg");
        AnsweringDialog dialog;
        dialog.answer = OnOffice(1);
        RecordingSubmitter submitter;
        QCOMPARE(ErrorText<GeneralError>(
                     [&] { PrintMessage(false, buffer, dialog, submitter, nullptr); }),
                 "Select a message to print");
        QCOMPARE(dialog.runs, 0);

        dialog.answer.reset();
        PrintMessage(true, buffer, dialog, submitter, nullptr);
        dialog.answer = OnOffice(0);
        PrintMessage(true, buffer, dialog, submitter, nullptr);
        QCOMPARE(dialog.runs, 2);
        QCOMPARE(submitter.prepared, 0);
    }

    // A print on a printer reaches the print system as the dialog asked for
    // it, with the buffer as it was before the dialog showed, in jobs named
    // after the buffer's message: every copy a job of its own.
    void printerGetsTheRequest_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("jobName");
        QTest::newRow("a letter") << "0010.msg"
                                  << "Korvel - 0010.msg";
        QTest::newRow("the instructions, before any letter was shown") << ""
                                                                       << "Korvel";
    }
    void printerGetsTheRequest() {
        QFETCH(QString, source);
        QFETCH(QString, jobName);
        TPrintBuffer buffer = Letter(source);
        const QStringList before = buffer.Lines();
        AnsweringDialog dialog;
        dialog.answer = OnOffice(3);
        dialog.whileOpen = [&buffer] { buffer.ReplaceWith({"Another message"}, "0011.msg"); };
        RecordingSubmitter submitter;
        PrintMessage(true, buffer, dialog, submitter, nullptr);

        QCOMPARE(submitter.prepared, 1);
        QCOMPARE(submitter.taken, 3);
        QCOMPARE(submitter.lines, before);
        QCOMPARE(submitter.name, jobName);
        const PrintRequest& handed = submitter.handed;
        const PrintRequest& asked = *dialog.answer;
        QCOMPARE(handed.printer, "Office");
        QCOMPARE(handed.copies, 3);
        QCOMPARE(handed.pages, asked.pages);
        QVERIFY(handed.layout.isEquivalentTo(asked.layout));
        QCOMPARE(handed.resolution, asked.resolution);
        QVERIFY(handed.choices.sides == Sides::LongEdge);
        QCOMPARE(handed.choices.grayscale, true);
        QCOMPARE(handed.choices.media, "A5");
        QVERIFY(handed.choices.systemOptions == asked.choices.systemOptions);
    }

    // A copy that is not taken ends the print with the print system's
    // error, saying how many copies were taken before it; a print that
    // cannot be made ready sends none.
    void refusedCopies_data() {
        QTest::addColumn<int>("refuseAt");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("error");
        const QString refusal = RecordingSubmitter::kRefusal;
        QTest::newRow("before any copy") << 0 << 0 << refusal;
        QTest::newRow("the first copy") << 1 << 0 << refusal;
        QTest::newRow("the third of three copies")
            << 3 << 2 << "Only 2 of 3 copies were sent: " + refusal;
    }
    void refusedCopies() {
        QFETCH(int, refuseAt);
        QFETCH(int, taken);
        QFETCH(QString, error);
        const TPrintBuffer buffer = Letter("0010.msg");
        AnsweringDialog dialog;
        dialog.answer = OnOffice(3);
        RecordingSubmitter submitter;
        submitter.refuseAt = refuseAt;
        QCOMPARE(ErrorText<GeneralError>(
                     [&] { PrintMessage(true, buffer, dialog, submitter, nullptr); }),
                 error);
        QCOMPARE(submitter.taken, taken);
    }

    // A dialog that names no printer and no file has no printer to print on.
    void noPrinterChosen() {
        AnsweringDialog dialog;
        dialog.answer = PrinterRequest(QString());
        RecordingSubmitter submitter;
        QCOMPARE(ErrorText<GeneralError>(
                     [&] { PrintMessage(true, Letter("0010.msg"), dialog, submitter, nullptr); }),
                 "There is no default printer currently selected");
        QCOMPARE(submitter.prepared, 0);
    }

    // A PDF file holds every copy, each on a page of its own for a short
    // letter; the print system is not asked.
    void pdfFileHoldsTheCopies() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        AnsweringDialog dialog;
        dialog.answer = PdfRequest(dir.filePath("letter.pdf"), 2);
        RecordingSubmitter submitter;
        PrintMessage(true, Letter("0010.msg"), dialog, submitter, nullptr);
        QCOMPARE(submitter.prepared, 0);
        QFile pdf(dialog.answer->pdfFile);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray content = pdf.readAll();
        QVERIFY(content.startsWith("%PDF-"));
        QCOMPARE(content.count("/Type /Page\n") + content.count("/Type /Page\r"), 2);
    }
};

QTEST_MAIN(TestPrintCommand)
#include "tst_print_command.moc"
