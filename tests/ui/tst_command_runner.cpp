// Every command runs through the command runner: an error that escapes the
// command reaches the error box as its message followed by a full stop.

#include <functional>
#include <stdexcept>

#include <QTest>

#include "mailstore/errors.h"
#include "support/window_driver.h"

using namespace korvel;

// Fails the way a command may fail: throws.
using Failure = std::function<void()>;
// Test tables keep their cells by meta-type, so the function type must be declared before it can
// be a column.
Q_DECLARE_METATYPE(Failure)

class TestCommandRunner : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a throwing command with the whole text of the box. The thrown messages carry
    // no full stop, the expected texts do.
    void errorsReachTheBox_data() {
        QTest::addColumn<Failure>("fail");
        QTest::addColumn<QString>("text");
        QTest::newRow("general error")
            << Failure([] { throw GeneralError("Type the path that you would like saved"); })
            << "Type the path that you would like saved.";
        QTest::newRow("file not found")
            << Failure([] { throw IoError(io_code::FileNotFound); }) << "File not found.";
        QTest::newRow("access denied")
            << Failure([] { throw IoError(io_code::AccessDenied); }) << "File access denied.";
        // A code without wording of its own is shown by its number, here 32 for SharingViolation.
        QTest::newRow("other code")
            << Failure([] { throw IoError(io_code::SharingViolation); }) << "I/O error 32.";
        // An exception from outside the mail store's own error types gets the same treatment.
        QTest::newRow("any exception")
            << Failure([] { throw std::runtime_error("Text exceeds memo capacity"); })
            << "Text exceeds memo capacity.";
    }
    void errorsReachTheBox() {
        QFETCH(Failure, fail);
        QFETCH(QString, text);
        test::RecordingReporter reporter;
        const CommandRunner runner(reporter);
        int stepsDone = 0;
        // The exception must not leave Run: it comes back as false, and the test goes on to look
        // at the box.
        const bool ok = runner.Run([&] {
            ++stepsDone;
            fail();
            ++stepsDone;  // never reached: the error abandons the command
        });
        QVERIFY(!ok);
        // 0 would mean that the command was not run, 2 that it went on after the error.
        QCOMPARE(stepsDone, 1);
        QCOMPARE(reporter.boxes.size(), 1);
        QCOMPARE(reporter.boxes[0].caption, "Korvel");
        QCOMPARE(reporter.boxes[0].text, text);
    }

    // The result alone would not show that the command was called, so ran is checked beside it.
    void commandWithoutErrorShowsNothing() {
        test::RecordingReporter reporter;
        bool ran = false;
        QVERIFY(CommandRunner(reporter).Run([&] { ran = true; }));
        QVERIFY(ran);
        QVERIFY(reporter.boxes.isEmpty());
    }
};

QTEST_MAIN(TestCommandRunner)
#include "tst_command_runner.moc"
