// The main window on POSIX systems: the wait cursor watched through the seam
// in front of readdir(3), and directory names that are not valid UTF-8.

#include <sys/stat.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/entry_hook.h"
#include "support/fixture.h"
#include "tst_main_window.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The shape of the cursor set over all of the program's windows, or -1.
int OverrideCursorShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? static_cast<int>(cursor->shape()) : -1;
}

// An error box that notes the cursor it appeared under.
class CursorNotingReporter final : public ErrorReporter {
public:
    void ShowError(const QString&, const QString& text) override {
        texts << text;
        shapes << OverrideCursorShape();
    }
    QStringList texts;
    QList<int> shapes;
};

// Takes the seam in front of readdir(3) away when the case ends, however it
// ends.
struct HookReset {
    ~HookReset() { SetListedEntryHook(nullptr); }
};

}  // namespace

class TestMainWindowPosix : public TestMainWindow {
    Q_OBJECT

private slots:
    void waitCursorWhileScanning_data();
    void waitCursorWhileScanning();
    void pathBytesSurviveThePathBox();
};

// Every scan shows the wait cursor while it runs, at start-up as well,
// and takes it away when it ends, before the error box of a failed scan.
void TestMainWindowPosix::waitCursorWhileScanning_data() {
    QTest::addColumn<bool>("brokenAtStart");  // the settings name the broken directory
    QTest::addColumn<ProgramStep>("scan");    // the scan watched; none: start-up's
    QTest::addColumn<bool>("fails");
    const ProgramStep startUp;
    QTest::newRow("start-up") << false << startUp << false;
    QTest::newRow("Scan") << false << ProgramStep([](Program& program) {
        Child<QPushButton>(program.Main(), "Button1")->click();
    }) << false;
    QTest::newRow("rescan after Delete") << false << ProgramStep([](Program& program) {
        program.ClickRow(1);
        Child<QPushButton>(program.Main(), "Button6")->click();
        Child<QPushButton>(program.Question(), "YesButton")->click();
        QCOMPARE(program.Numbers(), (QStringList{"0001", "0003"}));
    }) << false;
    QTest::newRow("failed scan") << false << ProgramStep([](Program& program) {
        program.PathBox().setText(QString::fromStdString(BrokenDirectory(program)));
        Child<QPushButton>(program.Main(), "Button1")->click();
    }) << true;
    QTest::newRow("failed scan at start-up") << true << startUp << true;
}

void TestMainWindowPosix::waitCursorWhileScanning() {
    QFETCH(bool, brokenAtStart);
    QFETCH(ProgramStep, scan);
    QFETCH(bool, fails);
    WriteBytes(SettingsFile(), (brokenAtStart ? broken_ : mail_) + "\r\n");
    const HookReset hookReset;
    // The cursor each time the scan lists a message.
    QList<int> whileListing;
    SetListedEntryHook([&](const std::string& name) {
        if (name.size() == 8 && name.ends_with(".msg")) whileListing << OverrideCursorShape();
    });
    CursorNotingReporter reporter;
    program_.Start(std::nullopt, &reporter);
    if (scan) {
        QVERIFY(!whileListing.isEmpty());  // the start-up scan listed the messages
        whileListing.clear();
        scan(program_);
        if (QTest::currentTestFailed()) return;
    }
    SetListedEntryHook(nullptr);

    const int wait = static_cast<int>(Qt::WaitCursor);
    QVERIFY(!whileListing.isEmpty());
    QCOMPARE(whileListing, QList<int>(whileListing.size(), wait));
    QCOMPARE(OverrideCursorShape(), -1);
    QCOMPARE(reporter.texts, fails ? QStringList{"File access denied."} : QStringList());
    QCOMPARE(reporter.shapes, fails ? QList<int>{-1} : QList<int>());
    program_.Stop();  // before the reporter goes
}

// A directory whose name is not valid UTF-8 shows with replacement
// characters, yet scans again and saves as its own bytes.
void TestMainWindowPosix::pathBytesSurviveThePathBox() {
    const std::string odd = program_.Root() + "/caf\xe9";
    QVERIFY(::mkdir(odd.c_str(), 0755) == 0);
    WriteBytes(odd + "/0005.msg", Message("Aldric", "Tides"));
    WriteBytes(SettingsFile(), odd + "\r\n");
    TForm1& form = program_.Start();
    QCOMPARE(program_.Numbers(), QStringList{"0005"});

    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ReadBytes(SettingsFile()), odd + "\r\n");
    Child<QPushButton>(form, "Button1")->click();
    QCOMPARE(program_.Numbers(), QStringList{"0005"});
    QVERIFY(Reporter().boxes.isEmpty());
}

QTEST_MAIN(TestMainWindowPosix)
#include "tst_main_window_posix.moc"
