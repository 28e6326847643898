// The delete confirmation, the About window and the notice window, each with
// a plain widget standing in for the main window.

#include <functional>
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "mailstore/errors.h"
#include "qtglue/font_faces.h"
#include "support/rows.h"
#include "support/window_driver.h"
#include "ui/about_form.h"
#include "ui/delete_form.h"
#include "ui/drawn_frame.h"
#include "ui/message_list_model.h"
#include "ui/notice_form.h"
#include "ui/startup.h"
#include "ui/texts.h"

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

QPoint ScreenCentre() { return QGuiApplication::primaryScreen()->availableGeometry().center(); }

// The delete question over a plain widget standing in for the main window,
// which the question disables, and the answers the main window was told, in
// order.
struct Question {
    QWidget main;
    TForm2 form{main};  // a window of main's: goes before it
    QStringList answers;

    Question() {
        QObject::connect(&form, &TForm2::DeleteConfirmed, [this] { answers << Told("yes"); });
        QObject::connect(&form, &TForm2::DeleteDeclined, [this] { answers << Told("no"); });
    }
    // The answer, and whether the main window was enabled when it came.
    QString Told(const QString& answer) const {
        return answer + (main.isEnabled() ? " (main enabled)" : " (main disabled)");
    }
    // Whether the question is shown and takes input, and whether the main
    // window does: kAsking while the question is open.
    QString State() const {
        return QString(form.isVisible() ? "shown" : "hidden") +
               (form.isEnabled() ? ", enabled" : ", disabled") +
               (main.isEnabled() ? ", main enabled" : ", main disabled");
    }
    static constexpr char kAsking[] = "shown, enabled, main disabled";
};

using Action = std::function<void(TForm2&)>;
using Dismiss = std::function<void(TAbout_Form&)>;

// The question and the About window over a plain main window, one of them
// opened as its command opens it (the About window as splash or as dialog).
struct SmallWindows {
    QWidget main;
    TForm2 question{main};  // windows of main's: go before it
    TAbout_Form about{main, 10s};
};
using Open = std::function<QWidget&(SmallWindows&)>;
QWidget& OpenQuestion(SmallWindows& w) {
    w.question.Ask("0042.msg");
    return w.question;
}
QWidget& OpenAboutDialog(SmallWindows& w) {
    w.about.ShowAsDialog();
    return w.about;
}
QWidget& Splash(SmallWindows& w) { return w.about; }

// Korvel's own frame around `window`, or nullptr where the window system
// draws the frame.
DrawnFrame* Drawn(const QWidget& window) {
    return window.findChild<DrawnFrame*>(QString(), Qt::FindDirectChildrenOnly);
}

// Whether every pixel of `area` in `image` has the colour `colour`.
bool AllOf(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != colour) return false;
        }
    }
    return true;
}

}  // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Dismiss)
Q_DECLARE_METATYPE(Open)

class TestSmallForms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }  // the program's default font
    // Delete confirmation
    void confirmationLooksAsDesigned();
    void askShowsQuestionAndDisablesMain();
    void answers_data();
    void answers();
    void escapeDoesNothing();

    // About window
    void splashHidesItselfAfterTimer();
    void aboutCommandShowsDialogUntilDone_data();
    void aboutCommandShowsDialogUntilDone();
    void aboutWhileSplashIsUpTurnsIntoDialog();

    // Frame drawn by Korvel
    void drawnFrameShowsCaptionOnly_data();
    void drawnFrameShowsCaptionOnly();
    void dragMovesOrResizes_data();
    void dragMovesOrResizes();

    // Notice window
    void noticeLeavesMainUsableAndReappearsWhereItWas();
    void noticeTextFitsWithoutScrollBars();
};

// --- Delete confirmation -------------------------------------------------------

void TestSmallForms::confirmationLooksAsDesigned() {
    Question question;
    TForm2& form = question.form;
    QCOMPARE(form.objectName(), QString("Form2"));
    QCOMPARE(form.windowTitle(), QString("Delete Confirmation"));
    QCOMPARE(Child<QLabel>(form, "Label1")->text(), QString("Delete"));
    QVERIFY(HasCaptionOnly(form));

    question.main.show();
    form.Ask("0042.msg");
    QCOMPARE(form.frameGeometry(), QRect(263, 244, 236, 133));

    QCOMPARE(form.font().family(), FaceFor("MS Sans Serif"));
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(Child<QLabel>(form, "Label1")->pos(), QPoint(56, 24));
    QCOMPARE(Child<QLabel>(form, "Label1")->font().family(), QString("Arial"));
    QCOMPARE(Child<QLabel>(form, "Label1")->font().pixelSize(), 16);
    QCOMPARE(Child<QLabel>(form, "Label1")->size(),
             Child<QLabel>(form, "Label1")->sizeHint());  // sized to its text
    auto* image = form.findChild<QLabel*>("Image1");
    QVERIFY(image);
    QCOMPARE(image->geometry(), QRect(0, 16, 49, 49));
    QCOMPARE(image->pixmap().size(), QSize(44, 42));
    QCOMPARE(image->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(Child<QPushButton>(form, "YesButton")->geometry(), QRect(24, 64, 75, 25));
    QCOMPARE(Child<QPushButton>(form, "NoButton")->geometry(), QRect(128, 64, 75, 25));
    QCOMPARE(Child<QPushButton>(form, "YesButton")->text(), QString("&Yes"));
    QCOMPARE(Child<QPushButton>(form, "NoButton")->text(), QString("&No"));
    for (QPushButton* b :
         {Child<QPushButton>(form, "YesButton"), Child<QPushButton>(form, "NoButton")}) {
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    }
    // No first in tab order and focused at the first showing.
    QCOMPARE(form.focusWidget(), Child<QPushButton>(form, "NoButton"));
    QCOMPARE(Child<QPushButton>(form, "NoButton")->nextInFocusChain(),
             Child<QPushButton>(form, "YesButton"));
}

void TestSmallForms::askShowsQuestionAndDisablesMain() {
    Question question;
    TForm2& form = question.form;
    question.main.show();

    form.Ask("0042.msg");
    QCOMPARE(Child<QLabel>(form, "Label1")->text(), QString("Delete 0042.msg?"));
    QCOMPARE(question.State(), Question::kAsking);

    // The question names the row's own file, in the file system's encoding
    // as the list's number column shows names, five digits and all.
    const std::string fileName =
        "0\xC3\xA9"
        "42.msg";
    MessageListModel list;
    list.SetRows(RowsOf({{MessageNumber(fileName), "From", "Subject", "Date", fileName}}), false);
    form.Ask(fileName);
    QCOMPARE(Child<QLabel>(form, "Label1")->text(),
             "Delete " + list.index(0, 0).data().toString() + ".msg?");
    QCOMPARE(Child<QLabel>(form, "Label1")->text(), QString::fromUtf8("Delete 0\u00E942.msg?"));
    form.Ask("10000.msg");
    QCOMPARE(Child<QLabel>(form, "Label1")->text(), QString("Delete 10000.msg?"));
    QVERIFY(question.answers.isEmpty());
}

void TestSmallForms::answers_data() {
    QTest::addColumn<Action>("answer");
    QTest::addColumn<QString>("told");

    QTest::newRow("Yes clicked") << Action([](TForm2& f) {
        QTest::mouseClick(Child<QPushButton>(f, "YesButton"), Qt::LeftButton);
    }) << "yes";
    QTest::newRow("Enter on Yes") << Action([](TForm2& f) {
        Child<QPushButton>(f, "YesButton")->setFocus();
        QTest::keyClick(Child<QPushButton>(f, "YesButton"), Qt::Key_Return);
    }) << "yes";
    QTest::newRow("No clicked") << Action([](TForm2& f) {
        QTest::mouseClick(Child<QPushButton>(f, "NoButton"), Qt::LeftButton);
    }) << "no";
    QTest::newRow("Enter on No") << Action([](TForm2& f) {
        QTest::keyClick(Child<QPushButton>(f, "NoButton"), Qt::Key_Enter, Qt::KeypadModifier);
    }) << "no";
    QTest::newRow("Alt+F4 (close)") << Action([](TForm2& f) { f.close(); }) << "no";
}

void TestSmallForms::answers() {
    // Each answer goes to the main window once, while it is still disabled;
    // the question stays until the main window dismisses it.
    QFETCH(Action, answer);
    QFETCH(QString, told);
    Question question;
    TForm2& form = question.form;
    question.main.show();
    form.Ask("0042.msg");

    answer(form);

    QCOMPARE(question.answers, QStringList{told + " (main disabled)"});
    QVERIFY(form.isVisible());
    form.Dismiss();
    QVERIFY(!form.isVisible());
    QVERIFY(question.main.isEnabled());

    // It can be asked again.
    form.Ask("0043.msg");
    QCOMPARE(question.State(), Question::kAsking);
}

void TestSmallForms::escapeDoesNothing() {
    Question question;
    TForm2& form = question.form;
    question.main.show();
    form.Ask("0042.msg");

    QTest::keyClick(Child<QPushButton>(form, "NoButton"), Qt::Key_Escape);
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(question.State(), Question::kAsking);
    QVERIFY(question.answers.isEmpty());
}

// --- About window --------------------------------------------------------------

void TestSmallForms::splashHidesItselfAfterTimer() {
    QWidget main;
    main.show();
    TAbout_Form about(main, 50ms);

    QVERIFY(about.isVisible());
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!HasCaptionOnly(about));
    QCOMPARE(about.windowTitle(), QString("About Korvel"));
    QCOMPARE(about.frameGeometry().size(), QSize(319, 177));
    QVERIFY(qAbs(about.frameGeometry().center().x() - ScreenCentre().x()) <= 1);
    QVERIFY(qAbs(about.frameGeometry().center().y() - ScreenCentre().y()) <= 1);
    QVERIFY(!Child<QPushButton>(about, "Done")->isVisible());
    QVERIFY(about.findChild<QLabel*>("Label2")->isVisible());
    QVERIFY(main.isEnabled());
    QVERIFY(Child<QTimer>(about, "Timer1")->isActive());

    QTRY_VERIFY_WITH_TIMEOUT(!about.isVisible(), 2000);
    QVERIFY(!Child<QTimer>(about, "Timer1")->isActive());  // the splash is over: the timer with it
    QVERIFY(main.isEnabled());
}

void TestSmallForms::aboutCommandShowsDialogUntilDone_data() {
    QTest::addColumn<Dismiss>("dismiss");
    QTest::newRow("Done") << Dismiss([](TAbout_Form& about) {
        QTest::mouseClick(Child<QPushButton>(about, "Done"), Qt::LeftButton);
    });
    QTest::newRow("Enter on Done") << Dismiss([](TAbout_Form& about) {
        QTest::keyClick(Child<QPushButton>(about, "Done"), Qt::Key_Return);
    });
    QTest::newRow("Alt+F4 (close)") << Dismiss([](TAbout_Form& about) { about.close(); });
}

void TestSmallForms::aboutCommandShowsDialogUntilDone() {
    QFETCH(Dismiss, dismiss);
    QWidget main;
    main.show();
    TAbout_Form about(main, 30ms);
    QTRY_VERIFY_WITH_TIMEOUT(!about.isVisible(), 2000);

    for (int round = 0; round < 2; ++round) {
        about.ShowAsDialog();
        QVERIFY(about.isVisible());
        QVERIFY(about.isEnabled());
        QVERIFY(!main.isEnabled());
        QVERIFY(HasCaptionOnly(about));
        QVERIFY(Child<QPushButton>(about, "Done")->isVisible());
        QCOMPARE(Child<QPushButton>(about, "Done")->geometry(), QRect(11, 144, 299, 25));
        QCOMPARE(about.frameGeometry().size(), QSize(327, 204));
        QVERIFY(!Child<QTimer>(about, "Timer1")->isActive());

        QTest::qWait(100);  // several splash intervals: the timer stays stopped
        QVERIFY(about.isVisible());

        dismiss(about);
        QVERIFY(!about.isVisible());
        QVERIFY(main.isEnabled());
        QVERIFY(main.isVisible());
    }
}

void TestSmallForms::aboutWhileSplashIsUpTurnsIntoDialog() {
    QWidget main;
    main.show();
    TAbout_Form about(main, 80ms);
    const QPoint corner = about.frameGeometry().topLeft();

    about.ShowAsDialog();
    QVERIFY(IsAboutDialog(about));
    QCOMPARE(about.frameGeometry().topLeft(), corner);  // not centred again
    QTest::qWait(250);
    QVERIFY(about.isVisible());
    QVERIFY(!main.isEnabled());
    QTest::mouseClick(Child<QPushButton>(about, "Done"), Qt::LeftButton);
    QVERIFY(main.isEnabled());
}

// --- Frame drawn by Korvel ----------------------------------------------------

void TestSmallForms::drawnFrameShowsCaptionOnly_data() {
    QTest::addColumn<Open>("open");
    QTest::addColumn<QString>("title");  // as the caption bar shows it
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QString>("control");  // at its designed place in the client area
    QTest::addColumn<QRect>("designed");
    QTest::newRow("delete question")
        << Open(OpenQuestion) << "Delete Confirmation" << QSize(236, 133) << QRect(4, 23, 228, 106)
        << "YesButton" << QRect(24, 64, 75, 25);
    QTest::newRow("About dialog") << Open(OpenAboutDialog) << "About Korvel" << QSize(327, 204)
                                  << QRect(4, 23, 319, 177) << "Done" << QRect(11, 144, 299, 25);
    QTest::newRow("splash: no frame") << Open(Splash) << "" << QSize(319, 177)
                                      << QRect(0, 0, 319, 177) << "Bevel3" << QRect(1, 1, 318, 176);
}

void TestSmallForms::drawnFrameShowsCaptionOnly() {
    QFETCH(Open, open);
    QFETCH(QString, title);
    QFETCH(QSize, outer);
    QFETCH(QRect, client);
    QFETCH(QString, control);
    QFETCH(QRect, designed);
    SmallWindows windows;
    windows.main.show();
    QWidget& window = open(windows);
    DrawnFrame* drawn = Drawn(window);
    if (!drawn) QSKIP("the window system draws the frame");
    Activate(window);

    // The window's outer size is the frame's; the client area inside holds
    // the form's controls at their designed places.
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.frameGeometry().size(), outer);
    QCOMPARE(drawn->Client().geometry(), client);
    auto* shown = Child<QWidget>(window, control.toLatin1().constData());
    QCOMPARE(shown->parentWidget(), &drawn->Client());
    QCOMPARE(shown->geometry(), designed);

    QCOMPARE(drawn->ShownTitle(), title);  // whole
    if (title.isEmpty()) {
        QVERIFY(drawn->CaptionRect().isEmpty());
        return;
    }
    // The caption bar across the top, under a border of 4 pixels: the title
    // at its left end, and nothing but the bar's colour at the right end,
    // where the buttons of a window system's frame would be; in the
    // palette's highlight while the window is active, grey while it is not.
    const QRect caption = drawn->CaptionRect();
    QCOMPARE(caption, QRect(4, 4, outer.width() - 8, 18));
    const QRect titleEnd(caption.left(), caption.top(), 60, caption.height());
    const QRect buttonsEnd(caption.right() - 59, caption.top(), 60, caption.height());
    QImage image = window.grab().toImage();
    const QColor highlight = window.palette().color(QPalette::Active, QPalette::Highlight);
    QVERIFY(AllOf(image, buttonsEnd, highlight));
    QVERIFY(!AllOf(image, titleEnd, highlight));

    QWidget other;
    other.show();
    Activate(other);
    image = window.grab().toImage();
    QVERIFY(AllOf(image, buttonsEnd, QColor(128, 128, 128)));
    QVERIFY(!AllOf(image, titleEnd, QColor(128, 128, 128)));

    // A title too long for the bar is cut short.
    window.setWindowTitle(title.repeated(10));
    QVERIFY(drawn->ShownTitle().endsWith(QChar(0x2026)));
    QVERIFY(drawn->ShownTitle().startsWith(title.left(10)));
}

void TestSmallForms::dragMovesOrResizes_data() {
    QTest::addColumn<Open>("open");
    QTest::addColumn<QPoint>("pressed");  // in the window
    QTest::addColumn<Qt::CursorShape>("cursor");
    QTest::addColumn<QPoint>("moved");  // the mouse, while pressed
    // How far each side of the window moves: left, top, right, bottom.
    QTest::addColumn<QMargins>("sides");
    const Open question(OpenQuestion);
    const Open about(OpenAboutDialog);
    QTest::newRow("question caption moves") << question << QPoint(100, 12) << Qt::ArrowCursor
                                            << QPoint(30, 20) << QMargins(30, 20, 30, 20);
    QTest::newRow("question right edge") << question << QPoint(234, 60) << Qt::SizeHorCursor
                                         << QPoint(20, 5) << QMargins(0, 0, 20, 0);
    QTest::newRow("question left edge") << question << QPoint(1, 60) << Qt::SizeHorCursor
                                        << QPoint(-10, 5) << QMargins(-10, 0, 0, 0);
    QTest::newRow("question top edge") << question << QPoint(118, 1) << Qt::SizeVerCursor
                                       << QPoint(3, -7) << QMargins(0, -7, 0, 0);
    QTest::newRow("question bottom edge") << question << QPoint(118, 131) << Qt::SizeVerCursor
                                          << QPoint(3, 9) << QMargins(0, 0, 0, 9);
    QTest::newRow("question top-left corner")
        << question << QPoint(1, 1) << Qt::SizeFDiagCursor << QPoint(5, 5) << QMargins(5, 5, 0, 0);
    QTest::newRow("question top-right grip") << question << QPoint(220, 2) << Qt::SizeBDiagCursor
                                             << QPoint(6, -6) << QMargins(0, -6, 6, 0);
    QTest::newRow("question bottom-left grip") << question << QPoint(2, 120) << Qt::SizeBDiagCursor
                                               << QPoint(-4, 6) << QMargins(-4, 0, 0, 6);
    QTest::newRow("question bottom-right corner")
        << question << QPoint(235, 132) << Qt::SizeFDiagCursor << QPoint(10, 10)
        << QMargins(0, 0, 10, 10);
    QTest::newRow("question shrunk to its frame")
        << question << QPoint(235, 132) << Qt::SizeFDiagCursor << QPoint(-500, -500)
        << QMargins(0, 0, -228, -106);
    QTest::newRow("question line below caption")
        << question << QPoint(100, 22) << Qt::ArrowCursor << QPoint(30, 20) << QMargins();
    QTest::newRow("About caption moves") << about << QPoint(100, 12) << Qt::ArrowCursor
                                         << QPoint(-15, 8) << QMargins(-15, 8, -15, 8);
    QTest::newRow("About fixed border")
        << about << QPoint(326, 100) << Qt::ArrowCursor << QPoint(20, 0) << QMargins();
    QTest::newRow("About fixed corner")
        << about << QPoint(1, 1) << Qt::ArrowCursor << QPoint(5, 5) << QMargins();
}

void TestSmallForms::dragMovesOrResizes() {
    // The offscreen platform moves and resizes no window itself
    // (startSystemMove and startSystemResize return false): the frame follows
    // the mouse.
    QFETCH(Open, open);
    QFETCH(QPoint, pressed);
    QFETCH(Qt::CursorShape, cursor);
    QFETCH(QPoint, moved);
    QFETCH(QMargins, sides);
    SmallWindows windows;
    windows.main.show();
    QWidget& window = open(windows);
    DrawnFrame* drawn = Drawn(window);
    if (!drawn) QSKIP("the window system draws the frame");
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect started = window.geometry();

    QTest::mousePress(drawn, Qt::LeftButton, {}, pressed);
    QCOMPARE(drawn->cursor().shape(), cursor);
    QTest::mouseMove(drawn, pressed + moved);
    QTest::mouseRelease(drawn, Qt::LeftButton, {}, pressed + moved);

    const QRect expected(started.topLeft() + QPoint(sides.left(), sides.top()),
                         started.bottomRight() + QPoint(sides.right(), sides.bottom()));
    QTRY_COMPARE(window.geometry(), expected);
    QCOMPARE(drawn->Client().geometry(), window.rect().marginsRemoved(kDrawnFrame));
}

// --- Notice window -------------------------------------------------------------

void TestSmallForms::noticeLeavesMainUsableAndReappearsWhereItWas() {
    QWidget main;
    main.show();
    TForm5 notice;
    QCOMPARE(notice.windowTitle(), QString("Registration Information"));
    const Qt::WindowFlags flags = notice.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(notice.size(), QSize(447, 372));
    QCOMPARE(notice.minimumSize(), notice.maximumSize());
    QCOMPARE(Child<QTextEdit>(notice, "Memo1")->geometry(), QRect(0, 0, 447, 337));
    QCOMPARE(Child<QPushButton>(notice, "Done")->geometry(), QRect(8, 343, 432, 25));
    QVERIFY(!(Child<QTextEdit>(notice, "Memo1")->focusPolicy() & Qt::TabFocus));
    QVERIFY(!Child<QTextEdit>(notice, "Memo1")->isReadOnly());

    notice.ShowNotice();
    QVERIFY(notice.isVisible());
    QVERIFY(main.isEnabled());
    QVERIFY(qAbs(notice.frameGeometry().center().x() - ScreenCentre().x()) <= 1);
    QVERIFY(qAbs(notice.frameGeometry().center().y() - ScreenCentre().y()) <= 1);

    // Edits stay while the program runs.
    Child<QTextEdit>(notice, "Memo1")->append("edited");
    notice.move(40, 50);
    const QPoint moved = notice.pos();
    QTest::mouseClick(Child<QPushButton>(notice, "Done"), Qt::LeftButton);
    QVERIFY(!notice.isVisible());

    notice.ShowNotice();
    QCOMPARE(notice.pos(), moved);
    QVERIFY(Child<QTextEdit>(notice, "Memo1")->toPlainText().endsWith("edited"));

    notice.close();  // the close button hides it as well
    QVERIFY(!notice.isVisible());
    QVERIFY(main.isEnabled());

    notice.ShowNotice();  // and so does Enter on the focused Done
    QTest::keyClick(Child<QPushButton>(notice, "Done"), Qt::Key_Return);
    QVERIFY(!notice.isVisible());
}

void TestSmallForms::noticeTextFitsWithoutScrollBars() {
    const QStringList lines = NoticeLines();
    QCOMPARE(lines.size(), 18);
    // Four blocks, empty lines between them.
    QList<int> empty;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) empty << i;
    }
    QCOMPARE(empty, (QList<int>{3, 11, 15}));

    TForm5 notice;
    notice.ShowNotice();
    auto* memo = Child<QTextEdit>(notice, "Memo1");
    QCOMPARE(memo->document()->blockCount(), 18);
    // Every line fits the width (none wraps) and all of them fit the height.
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        QVERIFY2(b.layout()->lineCount() == 1, qPrintable(b.text()));
    }
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    QCOMPARE(memo->verticalScrollBar()->value(), 0);
    const int bottom = memo->cursorRect(end).bottom();
    QVERIFY2(bottom < memo->viewport()->height(),
             qPrintable(QString("%1 >= %2").arg(bottom).arg(memo->viewport()->height())));
}

QTEST_MAIN(TestSmallForms)
#include "tst_small_forms.moc"
