// Showing a message: the pane text of a message file, the pane's display
// lines and the print buffer filled from them.

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "reading/message_loader.h"
#include "reading/message_text.h"
#include "reading/print_buffer.h"
#include "reading/text_wrap.h"
#include "ui/print_buffer_form.h"

using namespace korvel;

namespace {

QString Paragraph300() {
    QString text;
    for (int i = 0; text.size() < 300; ++i) text += QStringLiteral("word%1 ").arg(i % 10);
    return text.left(300);
}

// The lines the pane's own layout shows, for comparison.
QStringList OwnLayoutLines(const QPlainTextEdit& pane) {
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(pane.document()->documentLayout());
    QStringList lines;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

// A message pane as the main window sets it up.
struct Pane {
    QPlainTextEdit edit;
    explicit Pane(int width) {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPixelSize(12);
        edit.setFont(font);
        edit.setReadOnly(true);
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit.resize(width, 240);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
    }
};

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class TestMessageDisplay : public QObject {
    Q_OBJECT

private slots:
    void displayText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
        QTest::newRow("CR") << QByteArray("a\rb") << "a\nb";
        QTest::newRow("LF") << QByteArray("a\nb") << "a\nb";
        QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << "a\n\nb";
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << "a\n\nb";
        QTest::newRow("final line end") << QByteArray("a\r\n") << "a\n";
        QTest::newRow("zero byte ends") << QByteArray("ab\0c\r\nd", 7) << "ab";
        QTest::newRow("0x1A is ordinary") << QByteArray("a\x1a\x62\r\nc") << "a^Zb\nc";
        QTest::newRow("tab stays") << QByteArray("\tx") << "\tx";
        QTest::newRow("controls visible") << QByteArray("\x01\x1b\x1f\x7f") << "^A^[^_^?";
        QTest::newRow("Windows-1252") << QByteArray("\x80\xe9\x93\x81\x9d")
                                      << QStringLiteral("\u20AC\u00E9\u201C\uFFFD\uFFFD");
    }

    void displayText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(MessagePaneText(bytes.toStdString()), text);
    }

    void loadMessage() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The listed directory is "mail"; 0.msg lies beside it.
        QVERIFY(QDir(dir.path()).mkdir("mail"));
        const QDir mail(dir.filePath("mail"));
        WriteFile(mail.filePath("0005.msg"), "From: A\r\nTo: B\r\nSubject\r\nDate\r\n\r\nBody\r\n");
        WriteFile(mail.filePath("0006.MSG"), "upper");
        WriteFile(mail.filePath("0009.msg"), QByteArray(kMemoCapacityBytes + 1, 'x'));
        WriteFile(mail.filePath("0010.msg"), QByteArray("word ").repeated(kMemoCapacityBytes / 5));
        WriteFile(mail.filePath("0011.msg"), " " + QByteArray(kLongestUnbrokenRun, 'x') + " ");
        WriteFile(mail.filePath("0012.msg"), QByteArray(kLongestUnbrokenRun + 1, 'x'));
        WriteFile(mail.filePath("1000.msg"), "one thousand");
        WriteFile(mail.filePath("10000.msg"), "ten thousand");
        QVERIFY(mail.mkdir("0008.msg"));
        WriteFile(dir.filePath("0.msg"), "beside the directory");
        const DirectoryHandle listed =
            DirectoryHandle::Open(QFile::encodeName(mail.path()).toStdString());

        QCOMPARE(LoadMessageForPane(listed, "0005.msg"), "From: A\nTo: B\nSubject\nDate\n\nBody\n");
        QCOMPARE(LoadMessageForPane(listed, "0006.msg"), "upper");
        QCOMPARE(LoadMessageForPane(listed, "10000.msg"), "ten thousand");
        QCOMPARE(LoadMessageForPane(listed, "0010.msg").size(),
                 qsizetype(kMemoCapacityBytes / 5 * 5));
        QCOMPARE(LoadMessageForPane(listed, "0011.msg").size(), qsizetype(kLongestUnbrokenRun + 2));
        const QList<std::pair<std::string, std::string>> failures = {
            {"0007.msg", "Cannot open file 0007.msg"},  {"0008.msg", "Cannot open file 0008.msg"},
            {"../0.msg", "Cannot open file ../0.msg"},  {"0009.msg", "Text exceeds memo capacity"},
            {"0012.msg", "Text exceeds memo capacity"},
        };
        for (const auto& [name, message] : failures) {
            try {
                LoadMessageForPane(listed, name);
                QFAIL(name.c_str());
            } catch (const GeneralError& error) {
                QCOMPARE(std::string(error.what()), message);
            }
        }
    }

    void paneDisplayLinesFollowThePane() {
        Pane pane(482);
        const QString paragraph = Paragraph300();
        pane.edit.setPlainText(paragraph + "\n\nshort\u00A0line\n");

        const QStringList narrow = PaneDisplayLines(pane.edit);
        QVERIFY(narrow.size() >= 5);  // the paragraph takes three lines or more
        QCOMPARE(narrow, OwnLayoutLines(pane.edit).mid(0, narrow.size()));
        QCOMPARE(narrow.size(), OwnLayoutLines(pane.edit).size() - 1);  // final empty dropped
        QCOMPARE(narrow.last(), QStringLiteral("short\u00A0line"));

        pane.edit.resize(1200, 240);
        const QStringList wide = PaneDisplayLines(pane.edit);
        QVERIFY(wide.size() < narrow.size());
        QCOMPARE(wide, OwnLayoutLines(pane.edit).mid(0, wide.size()));
    }

    // Only the one empty display line after a final line end is left out;
    // empty lines before it are display lines like any other.
    void finalEmptyLineDropped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no line end") << "a" << QStringList{"a"};
        QTest::newRow("one line end") << "a\n" << QStringList{"a"};
        QTest::newRow("two line ends") << "a\n\n" << QStringList{"a", ""};
        QTest::newRow("three line ends") << "a\n\n\n" << QStringList{"a", "", ""};
        QTest::newRow("only a line end") << "\n" << QStringList{""};
    }

    void finalEmptyLineDropped() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        Pane pane(482);
        pane.edit.setPlainText(text);
        QCOMPARE(PaneDisplayLines(pane.edit), lines);
        TPrintBuffer buffer;
        FillFromPane(buffer, pane.edit);
        QCOMPARE(buffer.Lines(), lines);
    }

    void bufferHoldsThePaneLines() {
        Pane pane(482);
        TForm3 form3;
        QCOMPARE(form3.objectName(), "Form3");
        const QString paragraph = Paragraph300();
        pane.edit.setPlainText("Header\n" + paragraph);

        // At the opening width the buffer is a little wider than the pane:
        // every display line is one entry. What the pane does after the
        // buffer was filled does not reach the buffer.
        form3.FillFromPane(pane.edit);
        const QStringList paneLines = PaneDisplayLines(pane.edit);
        QVERIFY(paneLines.size() >= 4);
        pane.edit.setPlainText("Another message");
        pane.edit.resize(1500, 240);
        QCOMPARE(form3.Buffer().Lines(), paneLines);

        // Widened, the pane's long lines no longer fit the buffer.
        pane.edit.setPlainText("Header\n" + paragraph);
        form3.FillFromPane(pane.edit);
        QVERIFY(form3.Buffer().Count() > PaneDisplayLines(pane.edit).size());
        QCOMPARE(form3.Buffer().Line(0), "Header");
        QCOMPARE(form3.Buffer().Lines().mid(1).join(QString()), paragraph);
    }

    void initialBufferText() {
        const QStringList instructions = {
            "Enter the path to your Meridian Mail directory in the box labeled \"Current Mail "
            "Directory\" then press ",
            "the button labeled \"Scan Mail Directory\". If you entered the path correctly your "
            "messages should ",
            "be listed above similar to the way that they are displayed in the mail reader in the "
            "game.",
            "",
            "Press \"Save Current Directory\" if you would like the program to automatically scan "
            "the directory ",
            "each time that you start the program.",
            "",
            "NOTE: This program will only scan the directory that you point it to. It will NOT "
            "scan the game ",
            "server. If you are in the game and you see the message \"You have new mail from . . "
            ".\" you need ",
            "to open the game mail reader to have the new mail placed on your hard drive.",
        };
        TForm3 form3;
        const TPrintBuffer& buffer = form3.Buffer();
        QVERIFY(buffer.Count() >= 10);
        QCOMPARE(buffer.Lines().join(QString()), instructions.join(QString()));
        QCOMPARE(buffer.Lines().count(QString()), 2);
        const QFontMetricsF metrics(BufferFont());
        for (const QString& line : buffer.Lines())
            QVERIFY(metrics.horizontalAdvance(line.trimmed()) <= BufferLineWidth());
    }

    void readingPastTheEnd() {
        TPrintBuffer buffer;
        QStringList lines;
        for (int i = 0; i < 20; ++i) lines << QStringLiteral("line %1").arg(i);
        buffer.ReplaceWith(lines);
        QCOMPARE(buffer.Line(19), "line 19");
        QCOMPARE(buffer.Line(20), QString());
        QCOMPARE(buffer.Line(1000), QString());
        QCOMPARE(buffer.Line(-1), QString());
    }
};

QTEST_MAIN(TestMessageDisplay)
#include "tst_message_display.moc"
