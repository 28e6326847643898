// Printing on POSIX systems: disks that fill up part-way through a job and
// a device named as the PDF; and Qt's print dialog, which the Linux build
// shows, with what it leaves on its printer read as a request.

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include "mailstore/errors.h"
#include "printing/print_submission.h"
#include "reading/print_buffer.h"
#include "support/fixture.h"
#include "support/pdf_text.h"
#include "support/print_dialog.h"
#include "support/print_lines.h"
#include "tst_printing.h"
#include "ui/print_command.h"
#include "ui/print_dialog.h"
#include "ui/print_dialog_posix.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// While it lives, writes that would make a file of this process larger than
// `bytes` fail (EFBIG), as on a disk that fills up part-way through a job.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &oldAction_);
        struct rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_ {};
    struct sigaction oldAction_ {};
};

DuringJob DiskFullAfter(rlim_t bytes) {
    return [bytes] { return std::make_shared<FileSizeLimit>(bytes); };
}

// How a row sets up the printer that Qt's print dialog would leave.
using SetUpPrinter = std::function<void(QPrinter&)>;

}  // namespace

Q_DECLARE_METATYPE(SetUpPrinter)

namespace korvel::test {

void AddPlatformFailedJobRows() {
    const PrepareFolder empty = [](const QString&, const QString&) { return true; };
    const PrepareFolder olderPdf = [](const QString&, const QString& pdf) {
        PrintAsRequested(BufferOf({"The older print"}), PdfRequest(pdf), *PlatformPrintSubmitter(),
                         QString());
        return true;
    };
    QTest::newRow("disk full part-way, new PDF")
        << "out.pdf" << empty << 300 << DiskFullAfter(4096) << "Cannot write the file %1";
    QTest::newRow("disk full part-way over an older PDF")
        << "out.pdf" << olderPdf << 300 << DiskFullAfter(4096) << "Cannot write the file %1";
    QTest::newRow("disk full at the end, a short PDF")
        << "out.pdf" << olderPdf << 3 << DiskFullAfter(200) << "Cannot write the file %1";
    if (QFileInfo::exists("/dev/full"))
        QTest::newRow("a device named as the PDF")
            << "/dev/full" << empty << 3 << DuringJob() << "Cannot create the file %1";
}

}  // namespace korvel::test

class TestPrintingPosix : public TestPrinting {
    Q_OBJECT

private slots:
    void requestFromQtDialog_data();
    void requestFromQtDialog();
    void realDialog();
};

// What Qt's dialog leaves on a printer that writes a PDF file is a request
// for that file with the printer's copies, page and resolution, and the
// pages asked for: all of them, or a range (one left on a printer set to
// all pages is not asked for). Print ranges that printing does not honour
// are refused, as is a PDF printer without a file.
void TestPrintingPosix::requestFromQtDialog_data() {
    QTest::addColumn<SetUpPrinter>("setUp");
    QTest::addColumn<int>("from");  // the pages asked for; 0: all
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("error");  // empty: none
    const auto range = [](QPrinter::PrintRange printRange, int from, int to) {
        return SetUpPrinter([=](QPrinter& printer) {
            printer.setFromTo(from, to);
            printer.setPrintRange(printRange);
        });
    };
    QTest::newRow("all pages") << SetUpPrinter([](QPrinter&) {}) << 0 << 0 << "";
    QTest::newRow("pages 2 to 3") << range(QPrinter::PageRange, 2, 3) << 2 << 3 << "";
    QTest::newRow("all pages, with a range left on the printer")
        << range(QPrinter::AllPages, 2, 3) << 0 << 0 << "";
    QTest::newRow("current page") << range(QPrinter::CurrentPage, 0, 0) << 0 << 0
                                  << "Print all pages or a range of pages";
    QTest::newRow("selection") << range(QPrinter::Selection, 0, 0) << 0 << 0
                               << "Print all pages or a range of pages";
    QTest::newRow("PDF printer without a file")
        << SetUpPrinter([](QPrinter& printer) { printer.setOutputFileName(QString()); }) << 0 << 0
        << "Printer selected is not valid";
}

void TestPrintingPosix::requestFromQtDialog() {
    QFETCH(SetUpPrinter, setUp);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, error);
    const QString pdf = Pdf("dialog");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setCopyCount(3);
    setUp(printer);
    PrintRequest request;
    const QString thrown = ErrorText<GeneralError>([&] { request = RequestFromQtDialog(printer); });
    QCOMPARE(thrown, error);
    if (!error.isEmpty()) return;
    QCOMPARE(request.pdfFile, pdf);
    QCOMPARE(request.printer, QString());
    QCOMPARE(request.copies, 3);
    QPageRanges pages;
    if (from > 0) pages.addRange(from, to);
    QCOMPARE(request.pages, pages);
    QVERIFY(request.layout.isEquivalentTo(printer.pageLayout()));
    QCOMPARE(request.resolution, printer.resolution());
}

// The real print dialog offers the printer or a PDF file, the copy count
// and a page range, and none of what printing would ignore (collation,
// the current page, the selection, the page set-up); what is chosen in
// it is what prints.
void TestPrintingPosix::realDialog() {
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    TPrintBuffer buffer;
    buffer.ReplaceWith(NumberedLines(300));
    const QString pdf = Pdf("dialog");
    SystemPrintDialogRunner runner;
    QStringList offered;  // the dialog's controls the user can reach
    QStringList missing;  // the controls this test looked for and did not find
    QTimer::singleShot(0, [&] {
        QPrintDialog* dialog = ShownPrintDialog();
        if (!dialog) {
            missing << "dialog";
            return;
        }
        for (const char* name :
             {"printRange", "collate", "printCurrentPage", "printSelection", "properties"}) {
            auto* control = dialog->findChild<QWidget*>(name);
            if (!control)
                missing << name;
            else if (control->isVisibleTo(control->parentWidget()) && control->isEnabled())
                offered << name;
        }
        const PrintDialogControls controls(*dialog);
        if (!controls.Complete()) {
            missing << "controls to print pages 2 to 3 twice into a PDF";
            dialog->reject();
            return;
        }
        controls.printers->setCurrentIndex(controls.printers->count() - 1);  // Print to File
        controls.file->setText(pdf);
        controls.PickPages(2, 3);
        controls.copies->setValue(2);
        controls.Confirm();
    });
    const std::unique_ptr<PrintSubmitter> submitter = PlatformPrintSubmitter();
    PrintMessage(true, buffer, runner, *submitter, nullptr);
    QCOMPARE(missing, QStringList());
    QCOMPARE(offered, QStringList{"printRange"});
    // Laid out on the page Qt's PDF printer offers, like the whole print.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    PrintRequest whole = PdfRequest(Pdf("dialog-all"));
    whole.layout = printer.pageLayout();
    PrintAsRequested(buffer, whole, *submitter, QString());
    const QStringList all = PdfPageTexts(whole.pdfFile);
    QCOMPARE(PdfPageTexts(pdf), all.mid(1, 2) + all.mid(1, 2));
}

QTEST_MAIN(TestPrintingPosix)
#include "tst_printing_posix.moc"
