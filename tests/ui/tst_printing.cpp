#include "tst_printing.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTest>

#include "mailstore/errors.h"
#include "printing/print_request.h"
#include "printing/print_submission.h"
#include "reading/print_buffer.h"
#include "support/fixture.h"
#include "support/pdf_text.h"
#include "support/print_dialog.h"
#include "support/print_lines.h"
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

// Geometry of the printer font and printable area in points, as the device
// sees it on the tests' page (RequestOnTestPage).
struct Geometry {
    double left, top, height, lineHeight, textAdvance, tabStop;
    Geometry() {
        const PrintRequest request = RequestOnTestPage(1);
        QBuffer memory;
        memory.open(QIODevice::WriteOnly);
        QPdfWriter writer(&memory);
        writer.setResolution(request.resolution);
        writer.setPageLayout(request.layout);
        const QRectF area = request.layout.paintRect(QPageLayout::Point);
        const QFontMetricsF metrics(QFont("Times New Roman", 12), &writer);
        const double toPoints = 72.0 / request.resolution;
        left = area.left();
        top = area.top();
        height = area.height();
        lineHeight = metrics.height() * toPoints;
        textAdvance = (metrics.height() + 2) * toPoints;
        tabStop = 8 * metrics.averageCharWidth() * toPoints;
    }
};

// What prints are sent to a printer with; these tests print into PDF files,
// so it is never reached.
PrintSubmitter& Submitter() {
    static const std::unique_ptr<PrintSubmitter> submitter = PlatformPrintSubmitter();
    return *submitter;
}

// The error printing `request` throws, empty when it throws none.
QString PrintError(const QStringList& lines, const PrintRequest& request) {
    return ErrorText<GeneralError>(
        [&] { PrintAsRequested(BufferOf(lines), request, Submitter(), QString()); });
}

}  // namespace

void TestPrinting::PrintToPdf(const QStringList& lines, int copies, const QString& pdf) {
    PrintAsRequested(BufferOf(lines), PdfRequest(pdf, copies), Submitter(), QString());
}

void TestPrinting::initTestCase() {
    QVERIFY(dir_.isValid());
    if (!HavePdfTools()) return;
    PrintToPdf(NumberedLines(300), 1, Pdf("all"));
    longPages_ = PdfPageTexts(Pdf("all"));
    QVERIFY(longPages_.size() >= 5);
}

// A job that cannot create or write its PDF fails with the file's name;
// the file layer's safe save refuses anything but a regular file (a
// folder, a device). The folder holds afterwards exactly what it held
// before, an older PDF of that name included; no partial file stays.
// Once the cause is gone the same print succeeds.
void TestPrinting::failedJobs_data() {
    QTest::addColumn<QString>("output");       // in a scratch folder, unless absolute
    QTest::addColumn<PrepareFolder>("setUp");  // what the scratch folder holds
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<DuringJob>("during");  // what holds while the job runs
    QTest::addColumn<QString>("error");     // %1: the output as given
    const PrepareFolder empty = [](const QString&, const QString&) { return true; };
    const PrepareFolder file = [](const QString& folder, const QString&) {
        return QFile(folder + "/afile").open(QIODevice::WriteOnly);
    };
    const PrepareFolder folderNamedLikeThePdf = [](const QString& folder, const QString&) {
        return QDir(folder).mkdir("out.pdf");
    };
    QTest::newRow("PDF in a missing folder")
        << "missing/out.pdf" << empty << 3 << DuringJob() << "Cannot create the file %1";
    QTest::newRow("PDF in a folder that is a file")
        << "afile/out.pdf" << file << 3 << DuringJob() << "Cannot create the file %1";
    QTest::newRow("PDF named like a folder")
        << "out.pdf" << folderNamedLikeThePdf << 3 << DuringJob() << "Cannot create the file %1";
    AddPlatformFailedJobRows();
}

void TestPrinting::failedJobs() {
    QFETCH(QString, output);
    QFETCH(PrepareFolder, setUp);
    QFETCH(int, lineCount);
    QFETCH(DuringJob, during);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pdf = QDir::isAbsolutePath(output) ? output : folder.filePath(output);
    QVERIFY(setUp(folder.path(), pdf));
    const QMap<QString, QByteArray> before = Contents(folder.path());

    QString thrown;
    {
        const std::shared_ptr<void> holding = during ? during() : nullptr;
        thrown = PrintError(NumberedLines(lineCount), PdfRequest(pdf, 2));
    }
    QCOMPARE(thrown, error.contains("%1") ? error.arg(pdf) : error);
    QCOMPARE(Contents(folder.path()), before);

    if (!during) return;
    PrintToPdf(NumberedLines(lineCount), 2, pdf);
    QCOMPARE(Contents(folder.path()).keys(), QStringList{"out.pdf"});
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    const QString reference = Pdf("reference");
    PrintToPdf(NumberedLines(lineCount), 2, reference);
    QCOMPARE(PdfPageTexts(pdf), PdfPageTexts(reference));
}

// Margin lines, tab indentation, line advances and a line broken at the
// page's edge.
void TestPrinting::lineGeometry() {
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    const QString longLine = QString("x").repeated(150);
    const QString pdf = Pdf("geometry");
    PrintToPdf({"Alpha one", "Beta", "", "Gamma", longLine}, 1, pdf);
    QCOMPARE(PdfPageCount(pdf), 1);

    const QStringList text = PdfPageTexts(pdf);
    QCOMPARE(text.size(), 1);
    QVERIFY(text[0].contains(
        QRegularExpression("^\\s+Alpha one\\n\\s+Beta\\n", QRegularExpression::MultilineOption)));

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
void TestPrinting::pagesOfALongBuffer() {
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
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
void TestPrinting::emptyBufferPrintsAnEmptyPage() {
    const QString pdf = Pdf("empty");
    QCOMPARE(PrintError({}, PdfRequest(pdf)), QString());
    QVERIFY(QFileInfo(pdf).size() > 0);
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    QCOMPARE(PdfPageCount(pdf), 1);
    const QStringList pages = PdfPageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].trimmed(), QString());
}

// Empty lines at the end of the buffer print as its end does: ten empty
// lines close the copy, so the longest message that fits on one page
// takes no page more for the empty lines after it.
void TestPrinting::emptyLinesAtTheEnd() {
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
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
void TestPrinting::copiesIntoOneFile() {
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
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
// in each; a range past the message's end prints nothing.
void TestPrinting::pageRanges_data() {
    QTest::addColumn<int>("from");  // 0: all pages
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("error");  // %1: the message's pages; empty: none
    QTest::newRow("all pages") << 0 << 0 << 1 << "";
    QTest::newRow("pages 2 to 3") << 2 << 3 << 1 << "";
    QTest::newRow("pages 2 to 3, three copies") << 2 << 3 << 3 << "";
    QTest::newRow("page 1 only") << 1 << 1 << 2 << "";
    QTest::newRow("page 4 to past the end") << 4 << 99 << 2 << "";
    QTest::newRow("range past the end") << 90 << 99 << 2 << "The message has only %1 pages";
}

void TestPrinting::pageRanges() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(QString, error);
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    const QString pdf = Pdf("range");
    QFile::remove(pdf);
    PrintRequest request = PdfRequest(pdf, copies);
    if (from > 0) request.pages.addRange(from, to);
    const QString thrown = PrintError(NumberedLines(300), request);
    if (!error.isEmpty()) {
        QCOMPARE(thrown, error.arg(longPages_.size()));
        QVERIFY(!QFileInfo::exists(pdf));
        return;
    }
    QCOMPARE(thrown, QString());
    const QStringList copy = from == 0 ? longPages_ : longPages_.mid(from - 1, to - from + 1);
    QStringList expected;
    for (int i = 0; i < copies; ++i) expected << copy;
    QCOMPARE(PdfPageTexts(pdf), expected);
}
