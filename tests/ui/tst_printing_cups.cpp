// Printing on a real print scheduler: each test starts a CUPS scheduler of
// its own (PrintScheduler), prints through the real print dialog onto its
// queues, and reads back the jobs and the documents the scheduler received.
// Also what the user is told when a queue refuses a job, goes away, or the
// scheduler stops answering.

#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include "mailstore/errors.h"
#include "reading/print_buffer.h"
#include "printing/cups_submitter.h"
#include "printing/pdf_output.h"
#include "support/fixture.h"
#include "support/pdf_text.h"
#include "support/print_dialog.h"
#include "support/print_lines.h"
#include "support/print_scheduler.h"
#include "ui/print_command.h"
#include "ui/print_dialog.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// What the user picks in the real print dialog.
struct Choice {
    QString queue;
    int copies = 1;
    int from = 0;  // 0: all pages
    int to = 0;
    std::function<void()> whileOpen;  // done before confirming
};

// Answers the print dialog once it shows, as the user would: picks the
// queue, the copies and the pages, and presses Print. Adds to `problems`
// what it could not do.
void AnswerPrintDialog(const Choice& choice, QStringList& problems) {
    QTimer::singleShot(0, [choice, &problems] {
        QPrintDialog* dialog = ShownPrintDialog();
        if (!dialog) {
            problems << "no print dialog";
            return;
        }
        const PrintDialogControls controls(*dialog);
        const int index = controls.Complete() ? controls.printers->findText(choice.queue) : -1;
        if (index < 0) {
            problems << "no queue " + choice.queue + " or controls in the dialog";
            dialog->reject();
            return;
        }
        controls.printers->setCurrentIndex(index);
        controls.copies->setValue(choice.copies);
        if (choice.from > 0) controls.PickPages(choice.from, choice.to);
        if (choice.whileOpen) choice.whileOpen();
        controls.Confirm();
    });
}

// The real dialog, and afterwards, before printing, `afterwards`.
class DialogThen final : public PrintDialogRunner {
public:
    explicit DialogThen(std::function<void()> afterwards) : afterwards_(std::move(afterwards)) {}
    bool Run(QPrinter& printer, QWidget* parent) override {
        const bool accepted = dialog_.Run(printer, parent);
        if (afterwards_) afterwards_();
        return accepted;
    }

private:
    QtPrintDialogRunner dialog_;
    std::function<void()> afterwards_;
};

// The error the Print command ends with, empty when none.
QString PrintError(const TPrintBuffer& buffer, PrintDialogRunner& dialog) {
    CupsSubmitter submitter;
    return ErrorText<GeneralError>(
        [&] { PrintMessage(true, buffer, dialog, submitter, nullptr); });
}

// The pages of one copy of `lines` as printed on `queue`, laid out as Print
// lays them out for it.
QStringList ReferencePages(const QStringList& lines, const QString& queue) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    printer.setFullPage(false);
    PdfFile pdf;
    pdf.layout = printer.pageLayout();
    pdf.resolution = printer.resolution();
    QTemporaryDir dir;
    QFile file(dir.filePath("reference.pdf"));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(PdfData(BufferOf(lines), 1, {}, pdf));
    file.close();
    return PdfPageTexts(file.fileName());
}

// What happens to the scheduler's queue Office: the scheduler's refusal of
// the change, empty when it made it.
using QueueChange = std::function<QString(PrintScheduler&)>;

// When the queue changes: before the print dialog opens, while it is open,
// or between the dialog and the print.
enum class When { BeforeDialog, DuringDialog, AfterDialog };

}  // namespace

Q_DECLARE_METATYPE(QueueChange)
Q_DECLARE_METATYPE(When)

class TestPrintingCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!HavePdfTools()) QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    }

    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->metaObject()->className()));
    }

    // The dialog lists the scheduler's queues and starts on its default;
    // N copies become N jobs of one copy each, in order, named after the
    // letter, each holding the letter's laid-out lines on the pages asked
    // for.
    void copiesBecomeJobs_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("source");  // the print buffer's message file
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("from");  // 0: all pages
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("jobName");
        QTest::newRow("one copy") << "Office"
                                  << "0010.msg" << 1 << 0 << 0 << "Korvel - 0010.msg";
        QTest::newRow("three copies") << "Office"
                                      << "0010.msg" << 3 << 0 << 0 << "Korvel - 0010.msg";
        QTest::newRow("pages 2 to 3, two copies")
            << "Office"
            << "0004.msg" << 2 << 2 << 3 << "Korvel - 0004.msg";
        QTest::newRow("the instructions, before any letter was shown")
            << "Office"
            << "" << 1 << 0 << 0 << "Korvel";
        QTest::newRow("a queue named with letters beyond ASCII")
            << "Bürodrucker_2.Stock"
            << "0007.msg" << 2 << 0 << 0 << "Korvel - 0007.msg";
    }
    void copiesBecomeJobs() {
        QFETCH(QString, queue);
        QFETCH(QString, source);
        QFETCH(int, copies);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, jobName);
        PrintScheduler scheduler;
        QVERIFY2(scheduler.Error().isEmpty(), qPrintable(scheduler.Error()));
        QCOMPARE(scheduler.AddQueue("Office"), QString());
        QCOMPARE(scheduler.AddQueue(queue, "A printer with spaces in its description"), QString());
        QCOMPARE(scheduler.SetDefault("Office"), QString());
        QCOMPARE(QPrinter().printerName(), "Office");

        const QStringList lines = NumberedLines(150);
        TPrintBuffer buffer;
        buffer.ReplaceWith(lines, source);
        QtPrintDialogRunner dialog;
        QStringList problems;
        AnswerPrintDialog({queue, copies, from, to, {}}, problems);
        QCOMPARE(PrintError(buffer, dialog), QString());
        QCOMPARE(problems, QStringList());

        const QStringList all = ReferencePages(lines, queue);
        QVERIFY(all.size() >= 3);
        const QStringList pages = from > 0 ? all.mid(from - 1, to - from + 1) : all;
        const QList<PrintScheduler::Job> jobs = scheduler.Jobs(queue);
        QCOMPARE(jobs.size(), copies);
        for (int i = 0; i < copies; ++i) {
            const PrintScheduler::Job& job = jobs[i];
            if (i > 0) QCOMPARE(job.id, jobs[i - 1].id + 1);
            QCOMPARE(job.name, jobName);
            QCOMPARE(job.copies, 1);
            QCOMPARE(PdfPageTexts(job.document), pages);
            if (from == 0) {
                QStringList words;
                for (const PdfWord& word : PdfWords(job.document)) words << word.text;
                QCOMPARE(words, lines);
            }
        }
        QVERIFY(scheduler.Jobs("Office").size() == (queue == "Office" ? copies : 0));
    }

    // A queue that is paused takes the jobs (they wait in it); a queue that
    // refuses them, is deleted, or a scheduler that has gone ends the command
    // with an error, every copy taken before staying in the queue.
    void refusedJobs_data() {
        QTest::addColumn<int>("maxJobs");  // active jobs a queue may hold; 0: any
        QTest::addColumn<QueueChange>("change");
        QTest::addColumn<When>("when");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("error");  // %1: the scheduler's socket
        QTest::addColumn<int>("kept");       // jobs in the queue afterwards (not cancelled);
                                             // -1: unknown
        const QueueChange pause = [](PrintScheduler& s) { return s.Pause("Office"); };
        const QueueChange reject = [](PrintScheduler& s) { return s.Reject("Office"); };
        const QueueChange remove = [](PrintScheduler& s) { return s.Delete("Office"); };
        const QueueChange stop = [](PrintScheduler& s) {
            s.Stop();
            return QString();
        };
        QTest::newRow("a paused queue takes the jobs")
            << 0 << pause << When::BeforeDialog << 2 << "" << 2;
        QTest::newRow("a queue not accepting jobs")
            << 0 << reject << When::BeforeDialog << 2
            << "Printer Office refused the job: Destination \"Office\" is not accepting jobs" << 0;
        QTest::newRow("the third of three copies refused")
            << 2 << pause << When::BeforeDialog << 3
            << "Only 2 of 3 copies were sent: Printer Office refused the job: Quota limit reached"
            << 2;
        QTest::newRow("the queue deleted while the dialog is open")
            << 0 << remove << When::DuringDialog << 1 << "Printer selected is not valid" << 0;
        QTest::newRow("the queue deleted between the dialog and the print")
            << 0 << remove << When::AfterDialog << 2 << "Printer selected is not valid" << 0;
        QTest::newRow("the scheduler gone after the dialog")
            << 0 << stop << When::AfterDialog << 1 << "Cannot reach the print scheduler at %1"
            << -1;
    }
    void refusedJobs() {
        QFETCH(int, maxJobs);
        QFETCH(QueueChange, change);
        QFETCH(When, when);
        QFETCH(int, copies);
        QFETCH(QString, error);
        QFETCH(int, kept);
        PrintScheduler scheduler({.maxJobsPerQueue = maxJobs});
        QVERIFY2(scheduler.Error().isEmpty(), qPrintable(scheduler.Error()));
        QCOMPARE(scheduler.AddQueue("Office"), QString());
        QCOMPARE(scheduler.AddQueue("Other"), QString());

        QString refusal;
        const std::function<void()> act = [&] { refusal = change(scheduler); };
        if (when == When::BeforeDialog) act();
        TPrintBuffer buffer;
        buffer.ReplaceWith(NumberedLines(10), "0010.msg");
        DialogThen dialog(when == When::AfterDialog ? act : nullptr);
        QStringList problems;
        AnswerPrintDialog({"Office", copies, 0, 0, when == When::DuringDialog ? act : nullptr},
                          problems);
        const QString thrown = PrintError(buffer, dialog);
        QCOMPARE(problems, QStringList());
        QCOMPARE(refusal, QString());
        QCOMPARE(thrown, error.contains("%1") ? error.arg(scheduler.Socket()) : error);

        if (kept < 0) return;
        QList<PrintScheduler::Job> jobs = scheduler.Jobs("Office");
        jobs.removeIf([](const PrintScheduler::Job& job) { return job.state == "canceled"; });
        QCOMPARE(jobs.size(), kept);
        for (const PrintScheduler::Job& job : jobs) {
            QCOMPARE(job.state, "pending");
            QCOMPARE(job.name, "Korvel - 0010.msg");
            QVERIFY(PdfPageTexts(job.document).join("").contains("Line0010"));
        }
        QCOMPARE(scheduler.Jobs("Other").size(), 0);
    }

    // A scheduler that takes the connection and answers late gets the jobs;
    // one that never answers makes the command give up after the wait it
    // was given, and say so.
    void slowScheduler_data() {
        QTest::addColumn<int>("answersAfter");  // milliseconds; -1: never
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("jobs");
        QTest::newRow("answers after a second") << 1000 << "" << 2;
        QTest::newRow("never answers")
            << -1 << "The print scheduler did not answer within 2 seconds" << 0;
    }
    void slowScheduler() {
        QFETCH(int, answersAfter);
        QFETCH(QString, error);
        QFETCH(int, jobs);
        PrintScheduler scheduler;
        QVERIFY2(scheduler.Error().isEmpty(), qPrintable(scheduler.Error()));
        QCOMPARE(scheduler.AddQueue("Office"), QString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName("Office");
        QVERIFY(printer.isValid());

        scheduler.Freeze();
        std::thread thaw;
        if (answersAfter >= 0)
            thaw = std::thread([&scheduler, answersAfter] {
                std::this_thread::sleep_for(std::chrono::milliseconds(answersAfter));
                scheduler.Thaw();
            });
        QElapsedTimer clock;
        clock.start();
        const QString thrown = ErrorText<GeneralError>([&] {
            CupsSubmitter submitter({.connectMilliseconds = 1000, .answerSeconds = 2});
            PrintCopies(BufferOf(NumberedLines(10)), 2, printer, submitter, "Korvel - 0010.msg");
        });
        const qint64 waited = clock.elapsed();
        if (thaw.joinable()) thaw.join();
        scheduler.Thaw();
        QCOMPARE(thrown, error);
        // It gave up after the wait it was given, not the default 30 seconds
        // (the bound is loose: a busy machine may be slow to wake it).
        if (answersAfter < 0)
            QVERIFY2(waited >= 2000 && waited < 25000, qPrintable(QString::number(waited)));
        QCOMPARE(scheduler.Jobs("Office").size(), jobs);
    }
};

QTEST_MAIN(TestPrintingCups)
#include "tst_printing_cups.moc"
