// Printing end to end: the Print command and the printer text device
// writing a PDF, read back with pdftotext and pdfinfo; jobs that cannot
// write their PDF, page ranges, and the real print dialog.

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "mailstore/errors.h"
#include "reading/print_buffer.h"
#include "support/fixture.h"
#include "support/pdf_text.h"
#include "support/print_dialog.h"
#include "support/print_lines.h"
#include "printing/print_submission.h"
#include "ui/print_command.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The entries of a folder with their contents ("/" for a folder).
QMap<QString, QByteArray> Contents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(entry.filePath());
        contents[entry.fileName()] = entry.isDir()
                                         ? QByteArray("/")
                                         : (file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
    }
    return contents;
}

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

// Geometry of the printer font and printable area in points, as a printer
// set up like the device's sees it.
struct Geometry {
    double left, top, height, lineHeight, textAdvance, tabStop;
    Geometry() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setFullPage(false);
        const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
        const QFontMetricsF metrics(QFont("Times New Roman", 12), &printer);
        const double toPoints = 72.0 / printer.resolution();
        left = area.left();
        top = area.top();
        height = area.height();
        lineHeight = metrics.height() * toPoints;
        textAdvance = (metrics.height() + 2) * toPoints;
        tabStop = 8 * metrics.averageCharWidth() * toPoints;
    }
};

// What Print sends prints to a printer with; these tests print into PDF
// files, so it is never reached.
PrintSubmitter& Submitter() {
    static const std::unique_ptr<PrintSubmitter> submitter = PlatformPrintSubmitter();
    return *submitter;
}

// Puts what a scratch `folder` holds before a job that prints into `pdf`;
// false when it cannot.
using PrepareFolder = std::function<bool(const QString& folder, const QString& pdf)>;

}  // namespace

Q_DECLARE_METATYPE(PrepareFolder)

class TestPrinting : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Pdf(const QString& name) { return dir_.filePath(name + ".pdf"); }

    static void PrintToPdf(const QStringList& lines, int copies, const QString& pdf) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintCopies(BufferOf(lines), copies, printer, Submitter());
    }

    // The error PrintCopies throws, empty when it throws none.
    static QString PrintError(const QStringList& lines, int copies, QPrinter& printer) {
        return ErrorText<GeneralError>(
            [&] { PrintCopies(BufferOf(lines), copies, printer, Submitter()); });
    }

    // The pages of a whole print of 300 numbered lines.
    QStringList longPages_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        if (!HavePdfTools()) QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
        PrintToPdf(NumberedLines(300), 1, Pdf("all"));
        longPages_ = PdfPageTexts(Pdf("all"));
        QVERIFY(longPages_.size() >= 5);
    }

    void commandStopsEarly() {
        TPrintBuffer buffer;
        buffer.ReplaceWith({"text"});
        FakePrintDialog dialog;
        dialog.file = Pdf("none");
        try {
            PrintMessage(false, buffer, dialog, Submitter(), nullptr);
            QFAIL("printed without a selected row");
        } catch (const GeneralError& error) {
            QCOMPARE(std::string(error.what()), "Select a message to print");
        }
        QCOMPARE(dialog.runs, 0);

        dialog.accept = false;
        PrintMessage(true, buffer, dialog, Submitter(), nullptr);
        QCOMPARE(dialog.runs, 1);
        QVERIFY(!QFileInfo::exists(dialog.file));
    }

    // A job that cannot create or write its PDF fails with the file's name;
    // the file layer's safe save refuses anything but a regular file (a
    // folder, a device). The folder holds afterwards exactly what it held
    // before, an older PDF of that name included; no partial file stays.
    // Once the cause is gone the same print succeeds.
    void failedJobs_data() {
        QTest::addColumn<QString>("output");       // in a scratch folder, unless absolute
        QTest::addColumn<PrepareFolder>("setUp");  // what the scratch folder holds
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("sizeLimit");  // bytes a file may reach during the job; 0: any
        QTest::addColumn<QString>("error");  // %1: the output as given
        const PrepareFolder empty = [](const QString&, const QString&) { return true; };
        const PrepareFolder file = [](const QString& folder, const QString&) {
            return QFile(folder + "/afile").open(QIODevice::WriteOnly);
        };
        const PrepareFolder folderNamedLikeThePdf = [](const QString& folder, const QString&) {
            return QDir(folder).mkdir("out.pdf");
        };
        const PrepareFolder olderPdf = [](const QString&, const QString& pdf) {
            PrintToPdf({"The older print"}, 1, pdf);
            return true;
        };
        QTest::newRow("PDF in a missing folder")
            << "missing/out.pdf" << empty << 3 << 0 << "Cannot create the file %1";
        QTest::newRow("PDF in a folder that is a file")
            << "afile/out.pdf" << file << 3 << 0 << "Cannot create the file %1";
        QTest::newRow("PDF named like a folder")
            << "out.pdf" << folderNamedLikeThePdf << 3 << 0 << "Cannot create the file %1";
        QTest::newRow("disk full part-way, new PDF")
            << "out.pdf" << empty << 300 << 4096 << "Cannot write the file %1";
        QTest::newRow("disk full part-way over an older PDF")
            << "out.pdf" << olderPdf << 300 << 4096 << "Cannot write the file %1";
        QTest::newRow("disk full at the end, a short PDF")
            << "out.pdf" << olderPdf << 3 << 200 << "Cannot write the file %1";
        QTest::newRow("a device named as the PDF")
            << "/dev/full" << empty << 3 << 0 << "Cannot create the file %1";
        QTest::newRow("PDF printer without a file")
            << "" << empty << 3 << 0 << "Printer selected is not valid";
    }
    void failedJobs() {
        QFETCH(QString, output);
        QFETCH(PrepareFolder, setUp);
        QFETCH(int, lineCount);
        QFETCH(int, sizeLimit);
        QFETCH(QString, error);
        if (output.startsWith("/dev/") && !QFileInfo(output).exists()) QSKIP("no such device");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf =
            output.isEmpty() || QDir::isAbsolutePath(output) ? output : folder.filePath(output);
        QVERIFY(setUp(folder.path(), pdf));
        const QMap<QString, QByteArray> before = Contents(folder.path());

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // An empty name would turn it into the default printer.
        if (!pdf.isEmpty()) printer.setOutputFileName(pdf);
        QString thrown;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (sizeLimit > 0) limit = std::make_unique<FileSizeLimit>(sizeLimit);
            thrown = PrintError(NumberedLines(lineCount), 2, printer);
        }
        QCOMPARE(thrown, error.contains("%1") ? error.arg(pdf) : error);
        QCOMPARE(Contents(folder.path()), before);

        if (sizeLimit > 0) {
            const QString reference = Pdf("reference");
            PrintToPdf(NumberedLines(lineCount), 2, reference);
            PrintToPdf(NumberedLines(lineCount), 2, pdf);
            QCOMPARE(Contents(folder.path()).keys(), QStringList{"out.pdf"});
            QCOMPARE(PdfPageTexts(pdf), PdfPageTexts(reference));
        }
    }

    // Margin lines, tab indentation, line advances and a line broken at the
    // page's edge.
    void lineGeometry() {
        const QString longLine = QString("x").repeated(150);
        const QString pdf = Pdf("geometry");
        PrintToPdf({"Alpha one", "Beta", "", "Gamma", longLine}, 1, pdf);
        QCOMPARE(PdfPageCount(pdf), 1);

        const QStringList text = PdfPageTexts(pdf);
        QCOMPARE(text.size(), 1);
        QVERIFY(text[0].contains(QRegularExpression("^\\s+Alpha one\\n\\s+Beta\\n",
                                                    QRegularExpression::MultilineOption)));

        const Geometry g;
        const QList<PdfWord> words = PdfWords(pdf);
        QCOMPARE(words.size(), 6);  // Alpha, one, Beta, Gamma and the long line in two parts
        const PdfWord& alpha = words[0];
        const PdfWord& beta = words[2];
        const PdfWord& gamma = words[3];
        QCOMPARE(alpha.text, "Alpha");
        // Indented by one tab stop from the printable area's left edge.
        QVERIFY(qAbs(alpha.xMin - (g.left + g.tabStop)) < 1.0);
        // Below the two margin lines.
        const double firstBaselineGap = alpha.yMax - g.top;
        QVERIFY(firstBaselineGap > 2 * g.lineHeight);
        QVERIFY(firstBaselineGap < 3 * g.lineHeight + 1.0);
        // Text lines advance by the font height plus 2 device units; the
        // empty line between Beta and Gamma by the font height.
        QVERIFY(qAbs(beta.yMin - alpha.yMin - g.textAdvance) < 0.05);
        QVERIFY(qAbs(gamma.yMin - beta.yMin - g.textAdvance - g.lineHeight) < 0.05);
        // The long line goes on at the left edge of the next line.
        QVERIFY(words[4].text.startsWith("xxx"));
        QCOMPARE(words[4].text.size() + words[5].text.size(), 150);
        QVERIFY(qAbs(words[5].xMin - g.left) < 1.0);
        QVERIFY(qAbs(words[5].yMin - words[4].yMin - g.textAdvance) < 0.05);
    }

    // A long buffer fills page after page, losing no line.
    void pagesOfALongBuffer() {
        const QStringList lines = NumberedLines(300);
        const QString pdf = Pdf("long");
        PrintToPdf(lines, 1, pdf);
        const int pages = PdfPageCount(pdf);
        QVERIFY(pages >= 5);
        QCOMPARE(PdfPageTexts(pdf).size(), pages);

        const Geometry g;
        const QList<PdfWord> words = PdfWords(pdf);
        QStringList printed;
        double lastBottom = 0;
        int page = 1;
        for (const PdfWord& word : words) {
            printed << word.text;
            QVERIFY(word.yMax <= g.top + g.height);
            if (word.page != page) {
                // A page ends only when the next line would pass the bottom
                // less two line advances (margin lines may follow it).
                QVERIFY(lastBottom > g.top + g.height - 5 * g.textAdvance);
                page = word.page;
            }
            lastBottom = word.yMax;
        }
        QCOMPARE(printed, lines);
    }

    // A buffer without lines prints its first line all the same, an empty
    // one read past its end: a page with nothing on it, and no error.
    void emptyBufferPrintsAnEmptyPage() {
        const QString pdf = Pdf("empty");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QCOMPARE(PrintError({}, 1, printer), QString());
        QCOMPARE(PdfPageCount(pdf), 1);
        const QStringList pages = PdfPageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].trimmed(), QString());
    }

    // Empty lines at the end of the buffer print as its end does: ten empty
    // lines close the copy, so the longest message that fits on one page
    // takes no page more for the empty lines after it.
    void emptyLinesAtTheEnd() {
        const QString alone = Pdf("alone");
        int textLines = int(longPages_[0].count("Line")) + 1;
        do {
            PrintToPdf(NumberedLines(--textLines), 1, alone);
        } while (PdfPageCount(alone) > 1);
        QStringList lines = NumberedLines(textLines);
        for (int i = 0; i < 60; ++i) lines << QString();
        const QString withEmpty = Pdf("with-empty");
        PrintToPdf(lines, 1, withEmpty);
        QCOMPARE(PdfPageCount(withEmpty), 1);
        QCOMPARE(PdfPageTexts(withEmpty), PdfPageTexts(alone));
    }

    // Copies into one file follow one another, each from a new page; a
    // message shown while the dialog is open does not reach the print.
    void copiesIntoOneFile() {
        const QStringList lines = NumberedLines(70);
        const QString single = Pdf("single");
        PrintToPdf(lines, 1, single);
        const int pagesPerCopy = PdfPageCount(single);
        QCOMPARE(pagesPerCopy, 2);

        TPrintBuffer buffer;
        buffer.ReplaceWith(lines);
        FakePrintDialog dialog;
        dialog.file = Pdf("copies");
        dialog.copies = 3;
        dialog.whileOpen = [&buffer] { buffer.ReplaceWith({"Another message"}); };
        PrintMessage(true, buffer, dialog, Submitter(), nullptr);

        QCOMPARE(PdfPageCount(dialog.file), 3 * pagesPerCopy);
        const QStringList pages = PdfPageTexts(dialog.file);
        const QStringList singlePages = PdfPageTexts(single);
        QCOMPARE(pages.size(), 3 * pagesPerCopy);
        for (int copy = 0; copy < 3; ++copy)
            for (int page = 0; page < pagesPerCopy; ++page)
                QCOMPARE(pages[copy * pagesPerCopy + page], singlePages[page]);
    }

    // A page range prints exactly those pages of every copy, numbered from 1
    // in each; a range past the message's end prints nothing; print ranges
    // that printing does not honour are refused, and a page range left on a
    // printer set to all pages prints all of them.
    void pageRanges_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("error");  // %1: the message's pages; empty: none
        QTest::newRow("pages 2 to 3") << int(QPrinter::PageRange) << 2 << 3 << 1 << "";
        QTest::newRow("pages 2 to 3, three copies")
            << int(QPrinter::PageRange) << 2 << 3 << 3 << "";
        QTest::newRow("page 1 only") << int(QPrinter::PageRange) << 1 << 1 << 2 << "";
        QTest::newRow("page 4 to past the end") << int(QPrinter::PageRange) << 4 << 99 << 2 << "";
        QTest::newRow("all pages, with a range left on the printer")
            << int(QPrinter::AllPages) << 2 << 3 << 1 << "";
        QTest::newRow("range past the end")
            << int(QPrinter::PageRange) << 90 << 99 << 2 << "The message has only %1 pages";
        QTest::newRow("current page")
            << int(QPrinter::CurrentPage) << 0 << 0 << 1 << "Print all pages or a range of pages";
        QTest::newRow("selection")
            << int(QPrinter::Selection) << 0 << 0 << 1 << "Print all pages or a range of pages";
    }
    void pageRanges() {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(QString, error);
        const QString pdf = Pdf("range");
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFromTo(from, to);
        printer.setPrintRange(QPrinter::PrintRange(range));
        const QString thrown = PrintError(NumberedLines(300), copies, printer);
        if (!error.isEmpty()) {
            QCOMPARE(thrown, error.contains("%1") ? error.arg(longPages_.size()) : error);
            QVERIFY(!QFileInfo::exists(pdf));
            return;
        }
        QCOMPARE(thrown, QString());
        const QStringList copy =
            range == QPrinter::AllPages ? longPages_ : longPages_.mid(from - 1, to - from + 1);
        QStringList expected;
        for (int i = 0; i < copies; ++i) expected << copy;
        QCOMPARE(PdfPageTexts(pdf), expected);
    }

    // The real print dialog offers the printer or a PDF file, the copy count
    // and a page range, and none of what printing would ignore (collation,
    // the current page, the selection, the page set-up); what is chosen in
    // it is what prints.
    void realDialog() {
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
        PrintMessage(true, buffer, runner, Submitter(), nullptr);
        QCOMPARE(missing, QStringList());
        QCOMPARE(offered, QStringList{"printRange"});
        QCOMPARE(PdfPageTexts(pdf), longPages_.mid(1, 2) + longPages_.mid(1, 2));
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
