// Printing end to end: the Print command and the printer text device
// writing a PDF, read back with pdftotext and pdfinfo.

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "mailstore/errors.h"
#include "reading/print_buffer.h"
#include "reading/print_command.h"

using namespace korvel;

namespace {

// Stands in for the print dialog: chooses a PDF file and a copy count.
class FakeDialog : public PrintDialogRunner {
public:
    QString file;
    int copies = 1;
    bool accept = true;
    int runs = 0;
    std::function<void()> whileOpen;
    bool Run(QPrinter& printer, QWidget*) override {
        ++runs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setCopyCount(copies);
        if (whileOpen) whileOpen();
        return accept;
    }
};

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PageCount(const QString& pdf) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(Run("pdfinfo", {pdf})).captured(1).toInt();
}

// The text of each page, laid out.
QStringList PageTexts(const QString& pdf) {
    QStringList pages = Run("pdftotext", {"-layout", pdf, "-"}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

struct Word {
    QString text;
    int page;
    double xMin, yMin, yMax;
};

// Every word with its box in points from the page's top-left corner.
QList<Word> Words(const QString& pdf) {
    static const QRegularExpression pattern(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    QList<Word> words;
    int page = 0;
    for (const auto& m : pattern.globalMatch(Run("pdftotext", {"-bbox", pdf, "-"}))) {
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words << Word{m.captured(4), page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble()};
    }
    return words;
}

QStringList Numbered(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("Line%1").arg(i, 4, 10, QChar('0'));
    return lines;
}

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

}  // namespace

class TestPrinting : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Pdf(const QString& name) { return dir_.filePath(name + ".pdf"); }

    void PrintToPdf(const QStringList& lines, int copies, const QString& pdf) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintCopies(lines, copies, printer);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    }

    void commandStopsEarly() {
        TPrintBuffer buffer;
        buffer.ReplaceWith({"text"});
        FakeDialog dialog;
        dialog.file = Pdf("none");
        try {
            PrintMessage(false, buffer, dialog, nullptr);
            QFAIL("printed without a selected row");
        } catch (const GeneralError& error) {
            QCOMPARE(std::string(error.what()), "Select a message to print");
        }
        QCOMPARE(dialog.runs, 0);

        dialog.accept = false;
        PrintMessage(true, buffer, dialog, nullptr);
        QCOMPARE(dialog.runs, 1);
        QVERIFY(!QFileInfo::exists(dialog.file));
    }

    void unusablePrinter() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath("missing/out.pdf"));
        try {
            PrintCopies({"text"}, 1, printer);
            QFAIL("printed on a printer that cannot be opened");
        } catch (const GeneralError& error) {
            QCOMPARE(std::string(error.what()), "Printer selected is not valid");
        }
    }

    // Margin lines, tab indentation, line advances and a line broken at the
    // page's edge.
    void lineGeometry() {
        const QString longLine = QString("x").repeated(150);
        const QString pdf = Pdf("geometry");
        PrintToPdf({"Alpha one", "Beta", "", "Gamma", longLine}, 1, pdf);
        QCOMPARE(PageCount(pdf), 1);

        const QStringList text = PageTexts(pdf);
        QCOMPARE(text.size(), 1);
        QVERIFY(text[0].contains(QRegularExpression("^\\s+Alpha one\\n\\s+Beta\\n",
                                                    QRegularExpression::MultilineOption)));

        const Geometry g;
        const QList<Word> words = Words(pdf);
        QCOMPARE(words.size(), 6);  // Alpha, one, Beta, Gamma and the long line in two parts
        const Word& alpha = words[0];
        const Word& beta = words[2];
        const Word& gamma = words[3];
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
        const QStringList lines = Numbered(300);
        const QString pdf = Pdf("long");
        PrintToPdf(lines, 1, pdf);
        const int pages = PageCount(pdf);
        QVERIFY(pages >= 5);
        QCOMPARE(PageTexts(pdf).size(), pages);

        const Geometry g;
        const QList<Word> words = Words(pdf);
        QStringList printed;
        double lastBottom = 0;
        int page = 1;
        for (const Word& word : words) {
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

    // Copies into one file follow one another, each from a new page; a
    // message shown while the dialog is open does not reach the print.
    void copiesIntoOneFile() {
        const QStringList lines = Numbered(70);
        const QString single = Pdf("single");
        PrintToPdf(lines, 1, single);
        const int pagesPerCopy = PageCount(single);
        QCOMPARE(pagesPerCopy, 2);

        TPrintBuffer buffer;
        buffer.ReplaceWith(lines);
        FakeDialog dialog;
        dialog.file = Pdf("copies");
        dialog.copies = 3;
        dialog.whileOpen = [&buffer] { buffer.ReplaceWith({"Another message"}); };
        PrintMessage(true, buffer, dialog, nullptr);

        QCOMPARE(PageCount(dialog.file), 3 * pagesPerCopy);
        const QStringList pages = PageTexts(dialog.file);
        const QStringList singlePages = PageTexts(single);
        QCOMPARE(pages.size(), 3 * pagesPerCopy);
        for (int copy = 0; copy < 3; ++copy)
            for (int page = 0; page < pagesPerCopy; ++page)
                QCOMPARE(pages[copy * pagesPerCopy + page], singlePages[page]);
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
