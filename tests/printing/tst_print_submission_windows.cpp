// Printing through Windows' own printing, under Wine: the copies go through
// Qt's Windows print engine and Wine's printer driver onto the queue "Office"
// of a print scheduler that CTest starts for this test alone
// (tests/support/print-scheduler.sh), which keeps every job's control file
// and document in its spool folder (KORVEL_TEST_SPOOL). The jobs are read
// back there. The test runs on Qt's Windows platform, so that the letters
// are drawn with the fonts Windows gives and the engine the program chooses
// for them, as the program draws them.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QTest>

#include "mailstore/errors.h"
#include "printing/print_submission.h"
#include "qtglue/font_faces.h"

using namespace korvel;

namespace {

QString Spool() { return qEnvironmentVariable("KORVEL_TEST_SPOOL"); }

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The jobs the queue kept, oldest first: each job's control file.
QStringList ControlFiles() { return QDir(Spool()).entryList({"c*"}, QDir::Files, QDir::Name); }

PrintRequest OnPrinter(const QString& printer, int copies) {
    PrintRequest request;
    request.printer = printer;
    request.copies = copies;
    request.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    return request;
}

// Prints `buffer` as `request` says through Windows' own printing.
void Print(const TPrintBuffer& buffer, const PrintRequest& request) {
    PrintAsRequested(buffer, request, *PlatformPrintSubmitter(), "Korvel - 0010.msg");
}

}  // namespace

class TestPrintSubmissionWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!Spool().isEmpty() && QDir(Spool()).exists(),
                 "KORVEL_TEST_SPOOL names no spool folder (see tests/printing/CMakeLists.txt)");
        NameFontStandIns();  // as the program does as it starts
    }

    // Each copy is a job of its own on the queue, named after the letter,
    // holding one page that Wine's driver made.
    void copiesArriveAsJobsOfTheirOwn() {
        TPrintBuffer buffer;
        buffer.ReplaceWith({"From: Aldric Thornwood", "", "Welcome to the Ember Coast."},
                           "0010.msg");
        const qsizetype before = ControlFiles().size();
        Print(buffer, OnPrinter("Office", 2));

        QStringList jobs;
        QTRY_VERIFY_WITH_TIMEOUT((jobs = ControlFiles()).size() == before + 2, 20000);
        for (qsizetype i = before; i < jobs.size(); ++i) {
            QVERIFY(ReadAll(Spool() + "/" + jobs[i]).contains("Korvel - 0010.msg"));
            const QString id = jobs[i].mid(1);
            const QStringList documents = QDir(Spool()).entryList({"d" + id + "-*"}, QDir::Files);
            QCOMPARE(documents.size(), 1);
            const QByteArray document = ReadAll(Spool() + "/" + documents[0]);
            QVERIFY(document.startsWith("%!PS"));
            QVERIFY(document.contains("%%Pages: 1"));
        }
    }

    // A printer that does not exist is refused before anything is printed.
    void missingPrinterIsNotValid() {
        TPrintBuffer buffer;
        buffer.ReplaceWith({"text"}, "0010.msg");
        const qsizetype before = ControlFiles().size();
        try {
            Print(buffer, OnPrinter("Nowhere", 1));
            QFAIL("no error");
        } catch (const GeneralError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), "Printer selected is not valid");
        }
        QCOMPARE(ControlFiles().size(), before);
    }
};

// The application as the program makes it, with the same engine drawing
// the fonts.
int main(int argc, char** argv) {
    ChooseFontEngine();
    QGuiApplication app(argc, argv);
    TestPrintSubmissionWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print_submission_windows.moc"
