// The main window on Windows: a directory named in letters beyond the
// system's code page, which Windows names in UTF-16 and the settings file
// holds in UTF-8.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/fixture.h"
#include "tst_main_window.h"
#include "ui/main_window.h"

using namespace korvel;
using namespace korvel::test;

class TestMainWindowWindows : public TestMainWindow {
    Q_OBJECT

private slots:
    void pathBeyondTheCodePageSurvivesThePathBox();
};

// The directory shows as itself, scans again and saves as its own bytes.
void TestMainWindowWindows::pathBeyondTheCodePageSurvivesThePathBox() {
    const std::string greek = program_.Root() + "/\xce\xb1\xce\xbb\xcf\x86\xce\xb1";  // alpha
    MakeDirectory(greek);
    WriteBytes(greek + "/0005.msg", Message("Aldric", "Tides"));
    WriteBytes(SettingsFile(), greek + "\r\n");
    TForm1& form = program_.Start();
    QCOMPARE(program_.Numbers(), QStringList{"0005"});
    QVERIFY2(program_.PathBox().text().endsWith(QString::fromUtf8("\u03b1\u03bb\u03c6\u03b1")),
             qPrintable(program_.PathBox().text()));

    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ReadBytes(SettingsFile()), program_.PathBox().text().toStdString() + "\r\n");
    Child<QPushButton>(form, "Button1")->click();
    QCOMPARE(program_.Numbers(), QStringList{"0005"});
    QVERIFY(Reporter().boxes.isEmpty());
}

QTEST_MAIN(TestMainWindowWindows)
#include "tst_main_window_windows.moc"
