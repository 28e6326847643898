// Every command runs through the command runner: an error that escapes the
// command reaches the error box as its message followed by a full stop.

#include <stdexcept>

#include <QTest>

#include "mailstore/errors.h"
#include "support/windows.h"

using namespace korvel;

class TestCommandRunner : public QObject {
    Q_OBJECT

private slots:
    void errorsReachTheBox_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("general error") << 0 << "Type the path that you would like saved.";
        QTest::newRow("file not found") << 1 << "File not found.";
        QTest::newRow("access denied") << 2 << "File access denied.";
        QTest::newRow("other code") << 3 << "I/O error 32.";
        QTest::newRow("any exception") << 4 << "Text exceeds memo capacity.";
    }
    void errorsReachTheBox() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        test::RecordingReporter reporter;
        const CommandRunner runner(reporter);
        int stepsDone = 0;
        const bool ok = runner.Run([&] {
            ++stepsDone;
            switch (kind) {
                case 0:
                    throw GeneralError("Type the path that you would like saved");
                case 1:
                    throw IoError(io_code::FileNotFound);
                case 2:
                    throw IoError(io_code::AccessDenied);
                case 3:
                    throw IoError(io_code::SharingViolation);
                default:
                    throw std::runtime_error("Text exceeds memo capacity");
            }
            ++stepsDone;  // never reached: the error abandons the command
        });
        QVERIFY(!ok);
        QCOMPARE(stepsDone, 1);
        QCOMPARE(reporter.boxes.size(), 1);
        QCOMPARE(reporter.boxes[0].caption, "Korvel");
        QCOMPARE(reporter.boxes[0].text, text);
    }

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
