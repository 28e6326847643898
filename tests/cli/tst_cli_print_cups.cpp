// korvel-cli print on a printer of a print scheduler of the test's own:
// the default printer or the one named, a job per copy of each letter named
// as the window names its jobs, each job holding the letter; the printer
// failures told once, a refused job per letter.

#include <QTest>

#include "cli/letter_printing.h"
#include "cli_run.h"
#include "letters_fixture.h"
#include "support/pdf_text.h"
#include "support/print_scheduler.h"

using namespace korvel;
using namespace korvel::test;

namespace {
// What the program's print module hands out.
const DrawingLetterPrinter kPrinter;
}  // namespace

// Each test sets up a print scheduler with its queues, runs the print command on two letters with
// the drawing printer, and then checks the program's output and the jobs the scheduler holds. The
// queues, the default and any refusal must be in place before the run, because the program meets
// them as it prints. One test follows jobs that arrive, down to the text of their pages, and the
// other the failures that leave the queue empty.
class TestCliPrintCups : public QObject {
    Q_OBJECT

private slots:
    void printsAJobPerCopy_data();
    void printsAJobPerCopy();
    void printerFailures_data();
    void printerFailures();
};

namespace {

// The bodies hold one marker word each, ALPHA for 0010.msg and BRAVO for 0011.msg, by which a
// printed page is traced back to its letter.
Letters TwoLetters() {
    return {{"0010.msg", Letter("Aldric", "Vault", "Mon Dec 14, 2026 05:12", "ALPHA\r\n")},
            {"0011.msg", Letter("Brede", "Ale", "Mon Dec 14, 2026 06:00", "BRAVO\r\n")}};
}

}  // namespace

void TestCliPrintCups::printsAJobPerCopy_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("queue");  // where the jobs land
    QTest::addColumn<int>("copies");
    QTest::newRow("the default printer") << QStringList{} << "Office" << 1;
    // Office stays the default in this row, so jobs found in Hall show that the named printer
    // takes precedence.
    QTest::newRow("a printer named, two copies")
        << QStringList{"--printer", "Hall", "--copies", "2"} << "Hall" << 2;
}

void TestCliPrintCups::printsAJobPerCopy() {
    QFETCH(QStringList, options);
    QFETCH(QString, queue);
    QFETCH(int, copies);
    // The jobs' documents are read back with these tools, so without them the pages could not be
    // checked.
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    PrintScheduler scheduler;
    QVERIFY2(scheduler.Error().isEmpty(), qPrintable(scheduler.Error()));
    // The scheduler's calls return an error text, empty on success. Comparing it with an empty
    // string puts the reason into the test's failure message.
    QCOMPARE(scheduler.AddQueue("Office"), QString());
    QCOMPARE(scheduler.AddQueue("Hall"), QString());
    QCOMPARE(scheduler.SetDefault("Office"), QString());
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, TwoLetters());

    // The letters are named against their number order, 11 before 10, so the checks below also
    // show that the order of the command line is kept.
    const CliRun run = RunCliOn(
        mail.Path(), QStringList{"print"} + options + QStringList{"11", "10"}, {}, &kPrinter);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(run.status, 0);
    // One copy reads "sent to Office", two read "2 copies sent to Hall".
    const QString sent = copies == 1
                             ? QStringLiteral("sent to %1").arg(queue)
                             : QStringLiteral("%1 copies sent to %2").arg(copies).arg(queue);
    // The parentheses around the list are needed: the preprocessor does not group by braces and
    // would take the comma between the two strings as one between macro arguments.
    QCOMPARE(Lines(run.out), (QStringList{"0011.msg: " + sent, "0010.msg: " + sent}));

    const QList<PrintScheduler::Job> jobs = scheduler.Jobs(queue);
    QCOMPARE(jobs.size(), 2 * copies);
    for (int i = 0; i < jobs.size(); ++i) {
        // The copies of a letter come together. With two copies, jobs 0 and 1 are 0011.msg and
        // jobs 2 and 3 are 0010.msg.
        const bool first = i < copies;
        QCOMPARE(jobs[i].name, first ? "Korvel - 0011.msg" : "Korvel - 0010.msg");
        const QStringList pages = PdfPageTexts(jobs[i].document);
        // QCOMPARE leaves the test on failure, so pages[0] below is not reached for a document
        // without pages.
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(first ? "BRAVO" : "ALPHA"));
    }
}

// A printer that cannot be had is one failure, before any letter; a printer
// that refuses the jobs fails each letter.
void TestCliPrintCups::printerFailures_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<QStringList>("errors");
    // Two letters are named in the run, yet one line is expected, since the lines are compared as
    // a whole list.
    QTest::newRow("no default printer")
        << QStringList{} << false << false
        << QStringList{"korvel-cli: There is no default printer currently selected"};
    QTest::newRow("no such printer")
        << QStringList{"--printer", "Cellar"} << true << false
        << QStringList{"korvel-cli: Cellar: Printer selected is not valid"};
    QTest::newRow("a printer that refuses jobs")
        << QStringList{} << true << true
        << QStringList{
               "korvel-cli: 0010.msg: Printer Office refused the job: Destination "
               "\"Office\" is not accepting jobs",
               "korvel-cli: 0011.msg: Printer Office refused the job: Destination "
               "\"Office\" is not accepting jobs"};
}

void TestCliPrintCups::printerFailures() {
    QFETCH(QStringList, options);
    QFETCH(bool, withDefault);
    QFETCH(bool, refusing);
    QFETCH(QStringList, errors);
    PrintScheduler scheduler;
    QVERIFY2(scheduler.Error().isEmpty(), qPrintable(scheduler.Error()));
    QCOMPARE(scheduler.AddQueue("Office"), QString());
    // Without this call Office exists but is not the default, which is the case of the first row.
    if (withDefault) QCOMPARE(scheduler.SetDefault("Office"), QString());
    if (refusing) QCOMPARE(scheduler.Reject("Office"), QString());
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, TwoLetters());

    const CliRun run = RunCliOn(
        mail.Path(), QStringList{"print"} + options + QStringList{"10", "11"}, {}, &kPrinter);
    // Printer failures end with status 1, as the command line itself was in order.
    QCOMPARE(run.status, 1);
    QCOMPARE(Lines(run.err), errors);
    QVERIFY(run.out.isEmpty());
    QVERIFY(scheduler.Jobs("Office").isEmpty());
}

// Drawing text in Qt needs a GUI application object, which the guiless main would not provide.
QTEST_MAIN(TestCliPrintCups)
#include "tst_cli_print_cups.moc"
