// The message pane and the print buffer's window: the pane's display lines
// follow its width, and Form3's buffer holds them as they were when filled.

#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include "reading/print_buffer.h"
#include "support/line_end_rows.h"
#include "ui/message_pane.h"
#include "ui/print_buffer_form.h"
#include "ui/startup.h"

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

// The display lines of `pane` as it lays them out now, as the main window
// hands them to the print buffer's holder. A final empty display line is
// dropped.
QStringList PaneDisplayLines(const QPlainTextEdit& pane) {
    return DisplayLines(CapturePaneLayout(pane));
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

}  // namespace

class TestMessagePane : public QObject {
    Q_OBJECT

private slots:
    // The fonts the windows ask for by name, with the program's stand-ins.
    void initTestCase() { PrepareApplication(); }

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

    // The pane's part of the final line end: its captured layout keeps every
    // empty paragraph, so that its display lines, and the buffer filled from
    // them, drop only the one after the final line end.
    void finalEmptyLineDropped_data() { test::AddFinalLineEndRows(); }

    void finalEmptyLineDropped() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        Pane pane(482);
        pane.edit.setPlainText(text);
        QCOMPARE(PaneDisplayLines(pane.edit), lines);
        TPrintBuffer buffer;
        FillFromLayout(buffer, CapturePaneLayout(pane.edit));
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
        form3.Fill(CapturePaneLayout(pane.edit));
        const QStringList paneLines = PaneDisplayLines(pane.edit);
        QVERIFY(paneLines.size() >= 4);
        pane.edit.setPlainText("Another message");
        pane.edit.resize(1500, 240);
        QCOMPARE(form3.Memo1().Lines(), paneLines);

        // Widened, the pane's long lines no longer fit the buffer.
        pane.edit.setPlainText("Header\n" + paragraph);
        form3.Fill(CapturePaneLayout(pane.edit));
        QVERIFY(form3.Memo1().Lines().size() > PaneDisplayLines(pane.edit).size());
        QCOMPARE(form3.Memo1().Lines().value(0), "Header");
        QCOMPARE(form3.Memo1().Lines().mid(1).join(QString()), paragraph);
    }

    // The list is the reference text: the print buffer's first text as
    // Form3 holds it, written out here rather than taken from the program.
    // A line too long for the source is one literal broken in two.
    void initialBufferText() {
        // NOLINTBEGIN(bugprone-suspicious-missing-comma): no comma is missing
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
        // NOLINTEND(bugprone-suspicious-missing-comma)
        TForm3 form3;
        const TPrintBuffer& buffer = form3.Memo1();
        QVERIFY(buffer.Lines().size() >= 10);
        QCOMPARE(buffer.Lines().join(QString()), instructions.join(QString()));
        QCOMPARE(buffer.Lines().count(QString()), 2);
        const QFontMetricsF metrics(BufferFont());
        for (const QString& line : buffer.Lines())
            QVERIFY(metrics.horizontalAdvance(line.trimmed()) <= BufferLineWidth());
    }
};

QTEST_MAIN(TestMessagePane)
#include "tst_message_pane.moc"
