// Showing a message: the pane text of a message file, the display lines of
// a laid-out text and the print buffer filled from them.

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "reading/message_loader.h"
#include "reading/message_text.h"
#include "reading/print_buffer.h"
#include "reading/text_wrap.h"
#include "support/line_end_rows.h"

using namespace korvel;

namespace {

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
        WriteFile(mail.filePath(".msg"), "named by no row");
        const DirectoryHandle listed =
            DirectoryHandle::Open(QFile::encodeName(mail.path()).toStdString());

        QCOMPARE(LoadMessageForPane(listed, "0005.msg"), "From: A\nTo: B\nSubject\nDate\n\nBody\n");
        QCOMPARE(LoadMessageForPane(listed, "0006.msg"), "upper");
        QCOMPARE(LoadMessageForPane(listed, "10000.msg"), "ten thousand");
        QCOMPARE(LoadMessageForPane(listed, "0010.msg").size(),
                 qsizetype(kMemoCapacityBytes / 5 * 5));
        QCOMPARE(LoadMessageForPane(listed, "0011.msg").size(), qsizetype(kLongestUnbrokenRun + 2));
        const QList<std::pair<std::string, std::string>> failures = {
            {"0007.msg", "Cannot open file 0007.msg"},
            {"0008.msg", "Cannot open file 0008.msg"},
            {"../0.msg", "Cannot open file ../0.msg"},
            {"0009.msg", "Text exceeds memo capacity"},
            {"0012.msg", "Text exceeds memo capacity"},
            // The empty row of an unreadable entry has no file: its text
            // names what its empty number makes, and ".msg" stays unopened.
            {"", "Cannot open file .msg"},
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

    // The reading layer's part of the final line end: DisplayLines of a
    // laid-out text, and the buffer filled from it.
    void finalEmptyLineDropped_data() { test::AddFinalLineEndRows(); }

    void finalEmptyLineDropped() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        TextViewLayout layout;
        layout.text = text;
        layout.text.replace(u'\n', QChar::ParagraphSeparator);
        layout.font = BufferFont();
        layout.width = 474;
        QCOMPARE(DisplayLines(layout), lines);
        TPrintBuffer buffer;
        FillFromLayout(buffer, layout);
        QCOMPARE(buffer.Lines(), lines);
    }

    // The buffer holds the view's display lines wrapped again at its own
    // width: lines that fit stay whole, longer ones become several entries
    // that give the line back when joined.
    void bufferWrapsAtItsOwnWidth() {
        QString paragraph;
        for (int i = 0; paragraph.size() < 300; ++i)
            paragraph += QStringLiteral("word%1 ").arg(i % 10);
        TextViewLayout layout;
        layout.text = QStringLiteral("Header") + QChar::ParagraphSeparator + paragraph;
        layout.font = BufferFont();
        layout.width = 100000;  // one display line per paragraph
        TPrintBuffer buffer;
        FillFromLayout(buffer, layout);
        QVERIFY(buffer.Lines().size() > 2);
        QCOMPARE(buffer.Lines().value(0), "Header");
        QCOMPARE(buffer.Lines().mid(1).join(QString()), paragraph);
        const QFontMetricsF metrics(BufferFont());
        for (const QString& line : buffer.Lines())
            QVERIFY(metrics.horizontalAdvance(line.trimmed()) <= BufferLineWidth());
    }

    // The print layout reads on past the buffer's last line: what it finds
    // there is empty, never an error.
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
