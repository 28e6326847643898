// The windows on a screen of 800 x 600 pixels scaled to 200 % and to 150 %:
// CTest runs this test once with QT_SCALE_FACTOR=2 and once with 1.5. Every
// picture is drawn from its twice-size file at its designed logical size and
// place, every text still fits its control, and the windows centred on the
// screen, too low for the main window, stay on it.

#include <cmath>
#include <memory>

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "support/program.h"
#include "support/window_driver.h"
#include "ui/about_form.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"
#include "ui/notice_form.h"
#include "ui/startup.h"

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The windows a test row looks at, each opened as its command opens it;
// cleanup() closes it again, so that the main window is enabled in its own
// row.
QWidget& MainWindow(Program& program) { return program.Main(); }
QWidget& AboutDialog(Program& program) {
    program.About().ShowAsDialog();
    return program.About();
}
QWidget& DeleteConfirmation(Program& program) {
    program.Question().Ask("10000.msg");  // the longest number
    return program.Question();
}
QWidget& NoticeWindow(Program& program) {
    program.Notice().ShowNotice();
    return program.Notice();
}

}  // namespace

class TestScaledForms : public QObject {
    Q_OBJECT

    Program program_;

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void picturesFromTwiceSizeFiles_data();
    void picturesFromTwiceSizeFiles();
    void textsFit_data();
    void textsFit();
    void noticeTextFitsWithoutScrollBars();
    void centredWindowsStayOnTheScreen_data();
    void centredWindowsStayOnTheScreen();
};

void TestScaledForms::initTestCase() {
    PrepareApplication();
    QVERIFY2(qApp->devicePixelRatio() > 1.0, "run with QT_SCALE_FACTOR set (see CMakeLists.txt)");
    // The main window starts in a directory without a settings file, where
    // it writes one.
    program_.Prepare();
    program_.Launch(10ms);
    QVERIFY(QTest::qWaitForWindowExposed(&program_.Main()));
    QTRY_VERIFY(!program_.About().isVisible());  // the splash is over
}

void TestScaledForms::cleanup() {
    if (program_.About().isVisible()) program_.About().DoneClick();
    if (program_.Question().isVisible()) program_.Question().Dismiss();
    program_.Notice().DoneClick();
    QVERIFY(program_.Main().isEnabled());
}

void TestScaledForms::cleanupTestCase() { program_.Finish(); }

void TestScaledForms::picturesFromTwiceSizeFiles_data() {
    QTest::addColumn<OpenWindow>("open");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("box");      // the label, in logical pixels
    QTest::addColumn<QSize>("picture");  // the picture's size at 100 %
    QTest::newRow("main window logo (cut off)")
        << OpenWindow(MainWindow) << "Image1" << QSize(146, 53) << QSize(149, 55);
    QTest::newRow("About picture")
        << OpenWindow(AboutDialog) << "Image1" << QSize(107, 92) << QSize(103, 83);
    QTest::newRow("About logo") << OpenWindow(AboutDialog) << "Image2" << QSize(149, 59)
                                << QSize(149, 55);
    QTest::newRow("delete question picture")
        << OpenWindow(DeleteConfirmation) << "Image1" << QSize(49, 49) << QSize(44, 42);
}

void TestScaledForms::picturesFromTwiceSizeFiles() {
    QFETCH(OpenWindow, open);
    QFETCH(QString, label);
    QFETCH(QSize, box);
    QFETCH(QSize, picture);
    auto* image = Child<QLabel>(open(program_), label.toLatin1().constData());
    QCOMPARE(image->size(), box);
    const QPixmap pixmap = image->pixmap();
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(picture));

    // Drawn unscaled from the box's top-left corner and cut off where the
    // picture is cut off at 100 %: at 200 % the box shows exactly that part
    // of the twice-size file (opaque pictures only; the others are blended
    // with the window's background).
    if (qApp->devicePixelRatio() != 2.0 || pixmap.hasAlphaChannel()) return;
    const QRect device(QPoint(0, 0), picture.boundedTo(box) * 2);
    const QImage drawn = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.copy(device),
             pixmap.toImage().convertToFormat(QImage::Format_RGB32).copy(device));
}

void TestScaledForms::textsFit_data() {
    QTest::addColumn<OpenWindow>("open");
    QTest::newRow("main") << OpenWindow(MainWindow);
    QTest::newRow("about") << OpenWindow(AboutDialog);
    QTest::newRow("confirmation") << OpenWindow(DeleteConfirmation);
    QTest::newRow("notice") << OpenWindow(NoticeWindow);
}

void TestScaledForms::textsFit() {
    // Labels sized to their texts stay inside their window and inside the
    // panels they are laid on; button texts fit their buttons.
    QFETCH(OpenWindow, open);
    QWidget& w = open(program_);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (QLabel* label : w.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible()) continue;
        const QString name = label->objectName();
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
        QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(name));
        QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(name));
        for (QFrame* panel :
             label->parentWidget()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
            if (panel->metaObject() != &QFrame::staticMetaObject ||
                !panel->geometry().contains(label->geometry().topLeft()))
                continue;  // not a plain panel, or one the label is not on
            QVERIFY2(panel->geometry().contains(label->geometry()),
                     qPrintable(name + " on " + panel->objectName()));
        }
    }
    for (QPushButton* button : w.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        QVERIFY2(text.width() <= room.width() && text.height() <= room.height(),
                 qPrintable(button->objectName()));
    }
}

void TestScaledForms::noticeTextFitsWithoutScrollBars() {
    // The notice's lines, 18 logical pixels apart, all fit its text box.
    auto* memo = Child<QTextEdit>(program_.Notice(), "Memo1");
    QWidget& notice = NoticeWindow(program_);
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        QVERIFY2(b.layout()->lineCount() == 1, qPrintable(b.text()));
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    QCOMPARE(memo->verticalScrollBar()->value(), 0);
    QVERIFY(memo->cursorRect(end).bottom() < memo->viewport()->height());
}

void TestScaledForms::centredWindowsStayOnTheScreen_data() {
    QTest::addColumn<OpenWindow>("open");
    QTest::addColumn<bool>("centred");  // the About dialog keeps the splash's corner
    // The client size a window is designed with and starts with where it
    // fits, made smaller where it does not; empty for the windows that keep
    // their size.
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("main") << OpenWindow(MainWindow) << true << QSize(482, 472);
    QTest::newRow("about") << OpenWindow(AboutDialog) << false << QSize();
    QTest::newRow("notice") << OpenWindow(NoticeWindow) << true << QSize();
}

void TestScaledForms::centredWindowsStayOnTheScreen() {
    // The screen, 800 x 600 pixels at 150 % or 200 %, is lower than the main
    // window: centred, its caption bar and menu would lie above the top
    // edge. The windows centred on the screen (the About dialog keeps the
    // splash's corner) have the top-left corner of their frame on the
    // screen's available area, and stay centred along a side they fit.
    QFETCH(OpenWindow, open);
    QFETCH(bool, centred);
    QFETCH(QSize, fitted);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto& main = static_cast<QMainWindow&>(program_.Main());
    const int mainDesignedHeight =
        472 + main.menuBar()->height() + (main.frameGeometry().height() - main.height());
    QVERIFY2(area.height() < mainDesignedHeight,
             "the screen is meant to be lower than the main window as designed");
    QWidget& w = open(program_);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize frame = w.frameGeometry().size() - w.size();
    // A window that fits the screen at its smallest is wholly on it.
    const QSize smallest =
        (fitted.isEmpty() ? w.size() : w.minimumSizeHint().expandedTo(w.minimumSize())) + frame;
    if (area.width() >= smallest.width() && area.height() >= smallest.height())
        QTRY_VERIFY2(area.contains(w.frameGeometry()),
                     qPrintable(QString("frame %1x%2 at %3,%4")
                                    .arg(w.frameGeometry().width())
                                    .arg(w.frameGeometry().height())
                                    .arg(w.frameGeometry().left())
                                    .arg(w.frameGeometry().top())));
    if (!fitted.isEmpty()) {
        // As large as fits, a side that fits as designed; the pane gives
        // the room (the list and the band below it keep their heights).
        const QSize menu(0, main.menuBar()->height());
        const QSize designed = fitted + menu;
        // At a fractional scale the window keeps a pixel to spare, as the
        // frame's size is rounded.
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        const int slack = ratio == std::floor(ratio) ? 0 : 1;
        const QSize expected = designed.boundedTo(area.size() - frame - QSize(slack, slack))
                                   .expandedTo(w.minimumSizeHint().expandedTo(w.minimumSize()));
        QCOMPARE(w.size(), expected);
        QCOMPARE(Child<QWidget>(w, "ListView1")->height(), 150);
        QCOMPARE(Child<QWidget>(w, "Bevel1")->height(), 83);
    }
    QTRY_VERIFY2(area.contains(w.frameGeometry().topLeft()),
                 qPrintable(QString("frame at %1,%2 on %3,%4 %5x%6")
                                .arg(w.frameGeometry().left())
                                .arg(w.frameGeometry().top())
                                .arg(area.left())
                                .arg(area.top())
                                .arg(area.width())
                                .arg(area.height())));
    if (centred && w.frameGeometry().width() <= area.width())
        QVERIFY(qAbs(w.frameGeometry().center().x() - area.center().x()) <= 1);
}

QTEST_MAIN(TestScaledForms)
#include "tst_scaled_forms.moc"
