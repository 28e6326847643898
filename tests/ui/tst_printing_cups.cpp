// Printing on a real print scheduler: each test starts a CUPS scheduler of
// its own (PrintScheduler), prints through the real print dialog onto its
// queues, and reads back the jobs, their options and the documents the
// scheduler received; the options the user saved for a printer or chose in
// the dialog reach the job as lp sends them. Also what the user is told when
// a queue refuses a job, goes away, or the scheduler stops answering.

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "mailstore/errors.h"
#include "printing/cups_submitter.h"
#include "printing/pdf_output.h"
#include "printing/print_request.h"
#include "reading/print_buffer.h"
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

// What a user does in the print dialog beyond picking a queue, copies and
// pages, before pressing Print; adds to `problems` what it could not do.
using DialogStep = std::function<void(QPrintDialog& dialog, QStringList& problems)>;

// What the user picks in the real print dialog.
struct Choice {
    QString queue;  // empty: the one the dialog starts on
    int copies = 1;
    int from = 0;  // 0: all pages
    int to = 0;
    std::function<void()> whileOpen;  // done before confirming
    DialogStep step;                  // done before confirming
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
        const int index = !controls.Complete()     ? -1
                          : choice.queue.isEmpty() ? controls.printers->currentIndex()
                                                   : controls.printers->findText(choice.queue);
        if (index < 0) {
            problems << "no queue " + choice.queue + " or controls in the dialog";
            dialog->reject();
            return;
        }
        controls.printers->setCurrentIndex(index);
        controls.copies->setValue(choice.copies);
        if (choice.from > 0) controls.PickPages(choice.from, choice.to);
        if (choice.whileOpen) choice.whileOpen();
        if (choice.step) choice.step(*dialog, problems);
        controls.Confirm();
    });
}

// The real dialog, and afterwards, before printing, `afterwards`.
class DialogThen final : public PrintDialogRunner {
public:
    explicit DialogThen(std::function<void()> afterwards) : afterwards_(std::move(afterwards)) {}
    std::optional<PrintRequest> Run(QWidget* parent) override {
        std::optional<PrintRequest> request = dialog_.Run(parent);
        if (afterwards_) afterwards_();
        return request;
    }

private:
    SystemPrintDialogRunner dialog_;
    std::function<void()> afterwards_;
};

// The error the Print command ends with, empty when none.
QString PrintError(const TPrintBuffer& buffer, PrintDialogRunner& dialog) {
    CupsSubmitter submitter;
    return ErrorText<GeneralError>([&] { PrintMessage(true, buffer, dialog, submitter, nullptr); });
}

// The pages of one copy of `lines` as printed on `queue`, laid out as Print
// lays them out for it.
QStringList ReferencePages(const QStringList& lines, const QString& queue) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    printer.setFullPage(false);
    PrintRequest request;
    request.layout = printer.pageLayout();
    request.resolution = printer.resolution();
    QTemporaryDir dir;
    QFile file(dir.filePath("reference.pdf"));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(PdfData(BufferOf(lines), request));
    file.close();
    return PdfPageTexts(file.fileName());
}

// Saves options for printers as lpoptions saves them: `system` in the
// system's file ($CUPS_SERVERROOT/lpoptions), `user` in the user's
// (~/.cups/lpoptions); a file is removed when its text is empty. Both
// folders are the test's own (tests/CMakeLists.txt).
bool SavePrinterOptions(const QByteArray& system, const QByteArray& user) {
    const QString userFolder = QDir::homePath() + "/.cups";
    const std::pair<QString, QByteArray> files[] = {
        {qEnvironmentVariable("CUPS_SERVERROOT") + "/lpoptions", system},
        {userFolder + "/lpoptions", user}};
    if (!QDir().mkpath(userFolder)) return false;
    for (const auto& [name, text] : files) {
        QFile file(name);
        if (text.isEmpty()) {
            if (file.exists() && !file.remove()) return false;
        } else if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            return false;
        }
    }
    return true;
}

// Presses `answer` in the message box titled `title` once it shows (for
// two seconds at most), and then takes `unasked` from `problems`.
void AnswerQuestion(const QString& title, QMessageBox::StandardButton answer,
                    const QString& unasked, QStringList& problems, int tries = 100) {
    QTimer::singleShot(20, [=, &problems] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->windowTitle() == title && box->button(answer)) {
            problems.removeOne(unasked);
            box->button(answer)->click();
        } else if (tries > 0) {
            AnswerQuestion(title, answer, unasked, problems, tries - 1);
        }
    });
}

// Answers No to the question Qt's dialog asks, when Print is pressed, about
// duplex settings that conflict with what the printer has installed.
DialogStep KeepConflictingDuplex() {
    return [](QPrintDialog&, QStringList& problems) {
        const QString unasked = "no question about conflicting duplex settings";
        problems << unasked;
        AnswerQuestion("Duplex Settings Conflicts", QMessageBox::No, unasked, problems);
    };
}

// Opens the printer's Properties, picks `item` in the list that offers it
// (a choice of one of the printer's options, a page size) and confirms them.
DialogStep InProperties(const QString& item) {
    return [item](QPrintDialog& dialog, QStringList& problems) {
        QTimer::singleShot(0, [item, &dialog, &problems] {
            QDialog* properties = nullptr;
            for (QDialog* d : dialog.findChildren<QDialog*>())
                if (d->isVisible()) properties = d;
            if (!properties) {
                problems << "no printer properties";
                return;
            }
            bool picked = false;
            for (QComboBox* list : properties->findChildren<QComboBox*>()) {
                const int index = list->findText(item);
                if (index < 0) continue;
                list->setCurrentIndex(index);
                picked = true;
            }
            if (!picked) problems << "no list in the properties offers " + item;
            auto* buttons = properties->findChild<QDialogButtonBox*>();
            if (picked && buttons)
                buttons->button(QDialogButtonBox::Ok)->click();
            else
                properties->reject();
        });
        if (auto* button = dialog.findChild<QPushButton*>("properties"))
            button->click();
        else
            problems << "no properties button";
    };
}

// Picks the sides in the dialog's options: "noDuplex", "duplexLong" or
// "duplexShort".
DialogStep PickSides(const QString& radio) {
    return [radio](QPrintDialog& dialog, QStringList& problems) {
        auto* button = dialog.findChild<QRadioButton*>(radio);
        if (button && button->isEnabled())
            button->click();
        else
            problems << "no choice " + radio;
    };
}

// Prints `file` with lp, as a user would from the command line: `arguments`
// before the file. Returns the id of the job, 0 when lp made none (and adds
// to `problems` why).
int PrintWithLp(const QString& lp, const QStringList& arguments, const QString& file,
                QStringList& problems) {
    QProcess process;
    process.start(lp, arguments + QStringList{file});
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        problems << "lp: " + QString::fromUtf8(process.readAllStandardError());
        return 0;
    }
    static const QRegularExpression id("request id is .*-(\\d+) ");
    const auto match = id.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!match.hasMatch()) problems << "lp named no job";
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The values of `names` among `attributes` ("" for each missing one).
QStringList ValuesOf(const QMap<QString, QString>& attributes, const QStringList& names) {
    QStringList values;
    for (const QString& name : names) values << name + '=' + attributes.value(name);
    return values;
}

// What happens to the scheduler's queue Office: the scheduler's refusal of
// the change, empty when it made it.
using QueueChange = std::function<QString(PrintScheduler&)>;

// When the queue changes: before the print dialog opens, while it is open,
// or between the dialog and the print.
enum class When { BeforeDialog, DuringDialog, AfterDialog };

}  // namespace

Q_DECLARE_METATYPE(DialogStep)
Q_DECLARE_METATYPE(QueueChange)
Q_DECLARE_METATYPE(When)

class TestPrintingCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!HavePdfTools()) QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    }

    void cleanup() {
        QVERIFY(SavePrinterOptions({}, {}));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->metaObject()->className()));
    }

    // The dialog lists the scheduler's queues and starts on its default;
    // N copies become N jobs of one copy each, in order, named after the
    // letter, each holding the letter's laid-out lines on the pages asked
    // for: the job asks the printer to pick no pages again.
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
        SystemPrintDialogRunner dialog;
        QStringList problems;
        AnswerPrintDialog({queue, copies, from, to, {}, {}}, problems);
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
            QCOMPARE(scheduler.JobAttributes(job.id).value("page-ranges"), QString());
            QCOMPARE(PdfPageTexts(job.document), pages);
            if (from == 0) {
                QStringList words;
                for (const PdfWord& word : PdfWords(job.document)) words << word.text;
                QCOMPARE(words, lines);
            }
        }
        QVERIFY(scheduler.Jobs("Office").size() == (queue == "Office" ? copies : 0));
    }

    // What the user saved for a printer (lpoptions: the user's and the
    // system's, an instance's among them, the default one too) and what the
    // user chose in the dialog (its sides, the printer's Properties) reach
    // the job, as lp sends them for the same printer and choices. The queue
    // Office has a driver of the scheduler's own with a duplex unit, or
    // without one: then the saved two sides conflict with the printer, and
    // Qt's dialog asks about it; answered No, the print goes on as saved.
    void choicesReachTheJob_data() {
        QTest::addColumn<bool>("duplexUnit");         // Office's duplex unit is installed
        QTest::addColumn<QByteArray>("systemSaved");  // $CUPS_SERVERROOT/lpoptions
        QTest::addColumn<QByteArray>("userSaved");    // ~/.cups/lpoptions
        QTest::addColumn<QString>("queue");           // picked in the dialog; "": its first
        QTest::addColumn<DialogStep>("choose");       // what the user does in the dialog
        QTest::addColumn<QStringList>("lp");          // lp's arguments for the same
        QTest::addColumn<QStringList>("job");         // options the job holds
        const QByteArray twoSided("Dest Office sides=two-sided-long-edge\n");
        const DialogStep none;
        QTest::newRow("the printer's saved options")
            << true << QByteArray()
            << QByteArray("Dest Office sides=two-sided-long-edge media=A5\n") << "Office" << none
            << QStringList{"-d", "Office"} << QStringList{"sides=two-sided-long-edge", "media=A5"};
        QTest::newRow("options saved for all users")
            << true << QByteArray("Dest Office media=A5 InputSlot=Upper\n") << QByteArray()
            << "Office" << none << QStringList{"-d", "Office"}
            << QStringList{"media=A5", "InputSlot=Upper"};
        QTest::newRow("pages per sheet saved, which the dialog does not show")
            << true << QByteArray() << QByteArray("Dest Office number-up=2\n") << "Office" << none
            << QStringList{"-d", "Office"} << QStringList{"number-up=2"};
        QTest::newRow("a default instance")
            << true << QByteArray("Dest Office/draft sides=two-sided-short-edge InputSlot=Manual\n")
            << QByteArray("Default Office/draft\n") << "" << none << QStringList()
            << QStringList{"sides=two-sided-short-edge", "InputSlot=Manual"};
        QTest::newRow("an instance picked in the dialog")
            << true << QByteArray()
            << QByteArray(
                   "Dest Office media=A5\nDest Office/draft sides=two-sided-short-edge media=A4\n")
            << "Office/draft" << none << QStringList{"-d", "Office/draft"}
            << QStringList{"sides=two-sided-short-edge", "media=A4"};
        QTest::newRow("an option chosen in the printer's properties")
            << true << QByteArray() << QByteArray() << "Office" << InProperties("Manual Feed")
            << QStringList{"-d", "Office", "-o", "InputSlot=Manual"}
            << QStringList{"InputSlot=Manual"};
        QTest::newRow("a page size chosen in the printer's properties")
            << true << QByteArray() << QByteArray() << "Office" << InProperties("A5")
            << QStringList{"-d", "Office", "-o", "media=A5"} << QStringList{"media=A5"};
        QTest::newRow("two sides chosen in the dialog")
            << true << QByteArray() << QByteArray() << "Office" << PickSides("duplexShort")
            << QStringList{"-d", "Office", "-o", "sides=two-sided-short-edge"}
            << QStringList{"sides=two-sided-short-edge"};
        QTest::newRow("one side chosen over two saved")
            << true << QByteArray() << twoSided << "Office" << PickSides("noDuplex")
            << QStringList{"-d", "Office", "-o", "sides=one-sided"}
            << QStringList{"sides=one-sided"};
        QTest::newRow("two sides saved for a printer without a duplex unit, kept")
            << false << QByteArray() << twoSided << "Office" << KeepConflictingDuplex()
            << QStringList{"-d", "Office"} << QStringList{"sides=two-sided-long-edge"};
    }
    void choicesReachTheJob() {
        QFETCH(bool, duplexUnit);
        QFETCH(QByteArray, systemSaved);
        QFETCH(QByteArray, userSaved);
        QFETCH(QString, queue);
        QFETCH(DialogStep, choose);
        QFETCH(QStringList, lp);
        QFETCH(QStringList, job);
        const QString lpProgram = QStandardPaths::findExecutable("lp");
        if (lpProgram.isEmpty()) QSKIP("lp is not installed (tools/deps.sh test installs cups)");
        PrintScheduler scheduler;
        QVERIFY2(scheduler.Error().isEmpty(), qPrintable(scheduler.Error()));
        QCOMPARE(scheduler.AddQueue("Office", "drv:///sample.drv/generic.ppd",
                                    {{"Option1", duplexUnit ? "True" : "False"}}),
                 QString());
        QCOMPARE(scheduler.Pause("Office"), QString());  // the jobs wait, as the test reads them
        QVERIFY(SavePrinterOptions(systemSaved, userSaved));

        TPrintBuffer buffer;
        buffer.ReplaceWith(NumberedLines(10), "0010.msg");
        SystemPrintDialogRunner dialog;
        QStringList problems;
        AnswerPrintDialog({queue, 1, 0, 0, {}, choose}, problems);
        QCOMPARE(PrintError(buffer, dialog), QString());
        QCOMPARE(problems, QStringList());
        QList<PrintScheduler::Job> jobs = scheduler.Jobs("Office");
        QCOMPARE(jobs.size(), 1);
        const QMap<QString, QString> korvel = scheduler.JobAttributes(jobs[0].id);

        const int lpJob = PrintWithLp(lpProgram, lp, jobs[0].document, problems);
        QCOMPARE(problems, QStringList());
        const QMap<QString, QString> byLp = scheduler.JobAttributes(lpJob);
        QStringList names;
        for (const QString& option : job) names << option.section('=', 0, 0);
        QCOMPARE(ValuesOf(byLp, names), job);
        QCOMPARE(ValuesOf(korvel, names), job);
        QCOMPARE(korvel.value("copies"), "1");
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
        QTest::newRow("a value saved for the queue that it refuses")
            << 0 << QueueChange([](PrintScheduler&) {
                   return SavePrinterOptions({}, "Dest Office number-up=3\n") ? QString()
                                                                              : "not saved";
               })
            << When::BeforeDialog << 2 << "Printer Office refused the job: Bad number-up value 3"
            << 0;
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
        AnswerPrintDialog({"Office", copies, 0, 0, when == When::DuringDialog ? act : nullptr, {}},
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
            PrintAsRequested(BufferOf(NumberedLines(10)), PrinterRequest("Office", 2), submitter,
                             "Korvel - 0010.msg");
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
