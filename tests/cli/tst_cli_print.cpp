// korvel-cli print into a PDF file: every named letter in the order named,
// each copy of each on pages of its own, the letters it cannot read told
// and left out, a failed file leaving the old one as it was; bad command
// lines refused before anything is printed.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "cli/letter_printing.h"
#include "cli_run.h"
#include "letters_fixture.h"
#include "support/pdf_text.h"

using namespace korvel;
using namespace korvel::test;

namespace {
// What the program's print module hands out.
const DrawingLetterPrinter kPrinter;
}  // namespace

namespace {

// Three letters whose pages tell them apart by a word of their own.
Letters ThreeLetters() {
    return {{"0010.msg", Letter("Aldric", "Vault", "Mon Dec 14, 2026 05:12", "ALPHA\r\n")},
            {"0011.msg", Letter("Brede", "Ale", "Mon Dec 14, 2026 06:00", "BRAVO\r\n")},
            {"10000.msg", Letter("Cade", "Map", "Mon Dec 14, 2026 07:00", "CHARLIE\r\n")}};
}

// The marker word on each page, in page order ("?" for a page without one).
QStringList PageMarkers(const QString& pdf) {
    QStringList markers;
    for (const QString& page : PdfPageTexts(pdf)) {
        QString found = QStringLiteral("?");
        for (const char* marker : {"ALPHA", "BRAVO", "CHARLIE"})
            if (page.contains(QLatin1String(marker))) found = QLatin1String(marker);
        markers << found;
    }
    return markers;
}

QByteArray ReadFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestCliPrint : public QObject {
    Q_OBJECT

private slots:
    void intoPdf_data();
    void intoPdf();
    void failedPdfKeepsTheOldFile_data();
    void failedPdfKeepsTheOldFile();
    void fileMadeMeanwhile_data();
    void fileMadeMeanwhile();
    void badCommandLines_data();
    void badCommandLines();
};

void TestCliPrint::intoPdf_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("in the order named")
        << QStringList{"11", "10000", "0010.msg"} << QStringList{"BRAVO", "CHARLIE", "ALPHA"} << 0
        << "3 letters written to " << QString();
    QTest::newRow("the copies of each letter together")
        << QStringList{"--copies", "2", "10", "11"}
        << QStringList{"ALPHA", "ALPHA", "BRAVO", "BRAVO"} << 0 << "2 letters written to "
        << QString();
    QTest::newRow("a missing letter told, the others printed")
        << QStringList{"10", "0099", "11"} << QStringList{"ALPHA", "BRAVO"} << 1
        << "2 letters written to "
        << "korvel-cli: 0099: no such letter";
}

void TestCliPrint::intoPdf() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, pages);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, ThreeLetters());
    // A relative file name starts in the working directory.
    const CliRun run = RunCliOn(
        mail.Path(), QStringList{"print", "--pdf", "letters.pdf"} + arguments, {}, &kPrinter);
    QCOMPARE(run.status, status);
    if (err.isEmpty())
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    else
        QVERIFY2(run.err.contains(err.toUtf8()), run.err.constData());
    QVERIFY2(run.out.startsWith(out.toUtf8()), run.out.constData());
    QCOMPARE(PageMarkers(QString::fromStdString(mail.PathOf("letters.pdf"))), pages);
}

// A print that fails, or is not told to replace a file, leaves a file of
// the same name as it was, and makes none where there was none.
void TestCliPrint::failedPdfKeepsTheOldFile_data() {
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QStringList>("letters");  // and options
    QTest::addColumn<QString>("err");
    QTest::newRow("a file there, no --force")
        << "old.pdf" << QStringList{"10"} << "old.pdf: File exists (give --force to replace it)";
    QTest::newRow("no letter could be read")
        << "old.pdf" << QStringList{"--force", "0099"} << "korvel-cli: 0099: no such letter";
    // The file layer's reason follows what could not be done.
    QTest::newRow("a folder of that name") << "folder" << QStringList{"--force", "10"}
                                           << "Cannot create the file @: File access denied\n";
    QTest::newRow("no such folder")
        << "missing/new.pdf" << QStringList{"10"} << "Cannot create the file @: File not found\n";
}

void TestCliPrint::failedPdfKeepsTheOldFile() {
    QFETCH(QString, pdf);
    QFETCH(QStringList, letters);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, ThreeLetters());
    mail.Write("old.pdf", "an older file");
    QVERIFY(QDir(QString::fromStdString(mail.Path())).mkdir("folder"));
    const CliRun run =
        RunCliOn(mail.Path(), QStringList{"print", "--pdf", pdf} + letters, {}, &kPrinter);
    QCOMPARE(run.status, 1);
    // "@": the file as the program names it, in its working directory.
    const QString file = PathAsText(JoinPath(mail.Path(), pdf.toStdString()));
    QVERIFY2(run.err.contains(err.replace('@', file).toUtf8()), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QCOMPARE(ReadFile(mail.PathOf("old.pdf")), QByteArray("an older file"));
    QVERIFY(QFileInfo(QString::fromStdString(mail.PathOf("folder"))).isDir());
    QVERIFY(!QFile::exists(QString::fromStdString(mail.PathOf("missing"))));
}

namespace {

// A printer before which another program makes a file of the PDF's name:
// after print looked for one, before the PDF is saved.
class RacedPrinter final : public LetterPrinter {
public:
    int Print(CommandContext& context, const LetterPrintJob& job) const override {
        QFile other(QString::fromStdString(context.UserPath(*job.pdfFile)));
        if (!other.open(QIODevice::NewOnly) || other.write("another program's file") < 0) return 99;
        other.close();
        return kPrinter.Print(context, job);
    }
};

}  // namespace

// A file made between print's look and the save is replaced only with
// --force.
void TestCliPrint::fileMadeMeanwhile_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("kept without --force")
        << QStringList{} << 1 << "korvel-cli: Cannot create the file @: File exists\n"
        << false;
    QTest::newRow("replaced with --force") << QStringList{"--force"} << 0 << QString() << true;
}

void TestCliPrint::fileMadeMeanwhile() {
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(bool, replaced);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, ThreeLetters());
    const RacedPrinter printer;
    const CliRun run = RunCliOn(
        mail.Path(), QStringList{"print", "--pdf", "new.pdf"} + options + QStringList{"10"}, {},
        &printer);
    QCOMPARE(run.status, status);
    QCOMPARE(QString::fromUtf8(run.err), err.replace('@', PathAsText(mail.PathOf("new.pdf"))));
    const QByteArray content = ReadFile(mail.PathOf("new.pdf"));
    QCOMPARE(content.startsWith("%PDF-"), replaced);
    if (!replaced) QCOMPARE(content, QByteArray("another program's file"));
    // Nothing left beside it.
    QCOMPARE(
        QDir(QString::fromStdString(mail.Path())).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden),
        QStringList{"new.pdf"});
}

// Usage errors: nothing printed, status 2, the reason and the usage line.
void TestCliPrint::badCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    QTest::newRow("no letter") << QStringList{"--pdf", "out.pdf"} << "no letter named";
    QTest::newRow("no copies") << QStringList{"--copies", "0", "10"}
                               << "--copies takes a number from 1 to 999, not '0'";
    QTest::newRow("copies not a number") << QStringList{"--copies", "two", "10"}
                                         << "--copies takes a number from 1 to 999, not 'two'";
    QTest::newRow("too many copies") << QStringList{"--copies", "1000", "10"}
                                     << "--copies takes a number from 1 to 999, not '1000'";
    QTest::newRow("a printer and a file")
        << QStringList{"--printer", "Office", "--pdf", "out.pdf", "10"}
        << "--printer and --pdf exclude each other";
}

void TestCliPrint::badCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, ThreeLetters());
    const CliRun run = RunCliOn(mail.Path(), QStringList{"print"} + arguments, {}, &kPrinter);
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(err.toUtf8()), run.err.constData());
    QVERIFY2(run.err.contains("usage: korvel-cli [--dir DIR] print"), run.err.constData());
    QVERIFY(!QFile::exists(QString::fromStdString(mail.PathOf("out.pdf"))));
}

QTEST_MAIN(TestCliPrint)
#include "tst_cli_print.moc"
