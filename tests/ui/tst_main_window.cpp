// The main window as the user meets it: start-up, the commands from buttons,
// menu and shortcuts, the error box, the layout and the texts.

#include "tst_main_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "qtglue/font_faces.h"
#include "qtglue/pixel_font.h"
#include "support/fixture.h"
#include "ui/about_form.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"
#include "ui/notice_form.h"
#include "ui/startup.h"

using namespace korvel;
using namespace korvel::test;

namespace korvel::test {

// Runs Korvel in a fresh temporary directory for each test, acts on it as a user would with keys,
// clicks and menu items, and compares what comes out. A test that needs a certain mail directory
// at start-up writes the settings file before it starts the program, and the others get the
// default path. Results are read from the message list, the path box, the settings file's bytes
// and the recorded error boxes, which add up over a whole test. Functions ending in _data supply
// the rows for the test of the same name, some of them as callbacks that open, close or end
// something.
std::string BrokenDirectory(const Program& program) { return program.Root() + "/broken"; }

}  // namespace korvel::test

namespace {

// What the settings file must hold, byte for byte, after a start that found none: the default path
// and a CRLF line end.
const char kDefaultIni[] = "C:\\MERIDIAN\\MAIL\\\r\n";

}  // namespace

void TestMainWindow::initTestCase() { PrepareApplication(); }

// Prepare has to come first, because the paths copied here belong to the temporary directory it
// makes anew for each test. The broken directory holds a subdirectory with a message file's name,
// 0009.msg: a scan takes it for a letter, cannot read it and reports an error.
void TestMainWindow::init() {
    program_.Prepare();
    start_ = program_.StartDirectory();
    mail_ = program_.MailDirectory();
    broken_ = BrokenDirectory(program_);
    MakeDirectory(broken_);
    MakeDirectory(broken_ + "/0009.msg");
}

// Qt Test calls this after every test function and data row, even when a check failed. A failed
// QCOMPARE or QVERIFY returns from the test at once, so ending the program cannot be left to the
// last lines of a test.
void TestMainWindow::cleanup() { program_.Finish(); }

// The markers $MAIL and $BROKEN stand for directories whose paths differ in each run; startUp puts
// the real paths in. The same expansion serves the settings bytes and the expected path, so a row
// can be written as plain text.
void TestMainWindow::startUp_data() {
    QTest::addColumn<QByteArray>("settings");  // empty: no settings file
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("no settings file: default written")
        << QByteArray() << "C:\\MERIDIAN\\MAIL\\" << QStringList() << QStringList();
    // Only the first line counts as the path, and the box shows it without its trailing slash:
    // "$MAIL/" in the file becomes "$MAIL" in the box. The file itself must keep all its bytes,
    // the ignored second line included.
    QTest::newRow("readable mail directory: listed in order")
        << QByteArray("$MAIL/\r\nignored\r\n") << "$MAIL" << QStringList{"0001", "0002", "0003"}
        << QStringList();
    // The one entry, 0009.msg, cannot be read, so the list keeps a single row whose number is
    // empty. That is why a list of one empty string is expected here and not an empty list.
    QTest::newRow("scan error: reported, path kept, nothing written")
        << QByteArray("$BROKEN\r\n") << "$BROKEN" << QStringList{""}
        << QStringList{"File access denied."};
}

void TestMainWindow::startUp() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, path);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, errors);
    // Takes its argument by value, since QByteArray::replace changes the array in place and the
    // fetched settings are expanded a second time for the comparison of the file.
    const auto expand = [this](QByteArray text) {
        return text.replace("$MAIL", mail_.c_str()).replace("$BROKEN", broken_.c_str());
    };
    // The file must exist before Start, as the path is read while the program starts. The row with
    // empty settings writes nothing and so exercises the missing file.
    if (!settings.isEmpty()) WriteBytes(SettingsFile(), expand(settings).toStdString());

    TForm1& form = program_.Start();
    QVERIFY(form.isVisible());
    QCOMPARE(program_.Numbers(), numbers);
    QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), QString::fromUtf8(expand(path.toUtf8())));
    QCOMPARE(Reporter().Texts(), errors);
    for (const auto& box : Reporter().boxes) QCOMPARE(box.caption, "Korvel");
    // With no settings file the start itself must have written the default; otherwise the file has
    // to come through the start unchanged.
    const std::string expectedIni =
        settings.isEmpty() ? std::string(kDefaultIni) : expand(settings).toStdString();
    QCOMPARE(ReadBytes(SettingsFile()), expectedIni);
    // The settings file belongs in the start directory alone. Neither directory that a row scans
    // may receive one, even though a scan makes the scanned directory the current one.
    QVERIFY(!Exists(broken_ + "/KORVEL.INI"));
    QVERIFY(!Exists(mail_ + "/KORVEL.INI"));
    QCOMPARE(Child<QWidget>(form, "Edit1"), QApplication::focusWidget());
    // The splash stays for the program's own time.
    QCOMPARE(Child<QTimer>(program_.About(), "Timer1")->interval(), 3500);
}

// The escapes put single Windows-1252 bytes into the letter. 0x92 is the telling one: it is a
// curly apostrophe in Windows-1252 but a control character in Latin-1, so decoding as Latin-1
// would pass the first check and fail the second. Each escape ends where it does only because the
// next letter, v or s, is no hexadecimal digit; a name with a to f there would change the byte.
void TestMainWindow::windows1252TextsShown() {
    WriteBytes(mail_ + "/0001.msg", Message("S\xE9verine d'Aubrac", "It\x92s late"));
    WriteBytes(SettingsFile(), mail_ + "\r\n");
    program_.Start();
    const QAbstractItemModel* model = program_.List().model();
    QCOMPARE(model->index(0, 1).data().toString(), "Séverine d'Aubrac");
    QCOMPARE(model->index(0, 2).data().toString(), "It’s late");
}

// Starts without a settings file, so the box holds the default path and has to be cleared before
// typing. The typed path ends in a slash and the box shows it without one after the scan, which
// tells that the scan replaced the text.
void TestMainWindow::enterInPathBoxScans() {
    TForm1& form = program_.Start();
    auto* edit = Child<QLineEdit>(form, "Edit1");
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(mail_ + "/"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(program_.Numbers(), (QStringList{"0001", "0002", "0003"}));
    QCOMPARE(edit->text(), QString::fromStdString(mail_));
    QVERIFY(Reporter().boxes.isEmpty());
}

// Puts a readable letter beside the unreadable entry, so the scan has something to list before it
// fails.
void TestMainWindow::scanErrorKeepsEmptyRowAndTypedPath() {
    WriteBytes(broken_ + "/0001.msg", Message("Aldric", "Hello"));
    TForm1& form = program_.Start();
    auto* edit = Child<QLineEdit>(form, "Edit1");
    edit->setText(QString::fromStdString(broken_ + "/"));
    Child<QPushButton>(form, "Button1")->click();
    QCOMPARE(Reporter().Texts(), QStringList{"File access denied."});
    const QStringList numbers = program_.Numbers();
    QVERIFY(!numbers.isEmpty());
    QCOMPARE(numbers.last(), QString());  // the row of the unreadable entry
    // Accepts two outcomes: the readable letter's row ahead of the empty one, as in "0001", "", or
    // the empty row alone. Two empty rows would fail here, and a list without the empty row fails
    // on the line before.
    QVERIFY(!numbers.first().isEmpty() || numbers.size() == 1);
    // The trailing slash is still there. A scan that succeeds rewrites the box without it, so this
    // shows that a failed one leaves the typed text alone.
    QCOMPARE(edit->text(), QString::fromStdString(broken_ + "/"));
}

// Each File item performs its button's click, from the menu and from its
// shortcut alike.
void TestMainWindow::fileItemsClickTheirButtons_data() {
    // The button numbers do not follow the menu's order: Save is Button5, Load is Button3 and
    // Print is Button4.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Scan") << "New1"
                          << "Button1" << QKeySequence("Alt+C");
    QTest::newRow("Save") << "Save1"
                          << "Button5" << QKeySequence("Ctrl+S");
    QTest::newRow("Load") << "Load1"
                          << "Button3" << QKeySequence("Ctrl+L");
    QTest::newRow("Print") << "Print1"
                           << "Button4" << QKeySequence("Ctrl+P");
}

// The spy counts clicks of the button from its creation on, so the total goes to 1 after the menu
// item and to 2 after the shortcut. A command wired straight to the item, past the button, would
// do its work and still fail here.
void TestMainWindow::fileItemsClickTheirButtons() {
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QKeySequence, keys);
    TForm1& form = program_.Start();
    auto* action = Child<QAction>(form, item.toLatin1());
    QCOMPARE(action->shortcut(), keys);
    QSignalSpy clicks(Child<QPushButton>(form, button.toLatin1()), &QPushButton::clicked);
    action->trigger();
    QCOMPARE(clicks.size(), 1);
    QTest::keySequence(&form, keys);
    QCOMPARE(clicks.size(), 2);
}

// One long session in which each step builds on the one before: the path box, the settings file,
// the current directory and the list all carry over. A step added in the middle has to leave them
// as the next one expects.
void TestMainWindow::scanSaveLoadCommands() {
    WriteBytes(SettingsFile(), mail_ + "\r\n");
    TForm1& form = program_.Start();
    auto* edit = Child<QLineEdit>(form, "Edit1");

    // Save writes the path box into the settings file of the start
    // directory, while the current directory is the mail directory.
    edit->setText("/saved/path");
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ReadBytes(SettingsFile()), std::string("/saved/path\r\n"));

    // Load reads only the first line back; no scan follows.
    WriteBytes(SettingsFile(), "/loaded\r\nsecond\r\n");
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(edit->text(), "/loaded");
    // The three rows are those of the scan at start-up. A scan of "/loaded" after Load would have
    // replaced them.
    QCOMPARE(program_.Numbers().size(), 3);

    // Load stays in the start directory: a scan of a path that cannot be
    // changed to lists it, and the path box shows it.
    WriteBytes(start_ + "/0004.msg", Message("Harbour Watch", "In the start directory"));
    // The box holds "/loaded", which is not there to change to, so the scan lists the start
    // directory with its one letter, 0004, and reports no error.
    Child<QPushButton>(form, "Button1")->click();
    QCOMPARE(program_.Numbers(), QStringList{"0004"});
    QCOMPARE(edit->text(), QString::fromStdString(start_));

    // Scan from the menu lists another directory.
    const std::string other = program_.Root();
    // The root also contains the mail directory with 0001 to 0003, so the single row 0007 shows
    // that a scan does not go down into subdirectories.
    WriteBytes(other + "/0007.msg", Message("Harbour Watch", "Storm"));
    edit->setText(QString::fromStdString(other));
    Child<QAction>(form, "New1")->trigger();
    QCOMPARE(program_.Numbers(), QStringList{"0007"});
    QVERIFY(Reporter().boxes.isEmpty());

    // Save with an empty path box is refused.
    edit->clear();
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    // No box had been recorded up to here, as checked above, so the count of 1 belongs to the
    // refused Save alone.
    QCOMPARE(Reporter().boxes.size(), 1);
    QCOMPARE(Reporter().boxes[0].caption, "Korvel");
    QCOMPARE(Reporter().boxes[0].text, "Type the path that you would like saved.");
    // The refusal must come before anything is written: the file still holds both lines put there
    // for Load.
    QCOMPARE(ReadBytes(SettingsFile()), std::string("/loaded\r\nsecond\r\n"));
}

// The shortcuts serve the whole program while the main window takes
// input, and do nothing while it is disabled.
void TestMainWindow::shortcutsFromAnotherWindow() {
    TForm1& form = program_.Start();
    auto* edit = Child<QLineEdit>(form, "Edit1");
    edit->clear();
    QWidget other;
    other.setWindowTitle("Registration Information");
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    // With the path box empty, Save answers with an error box, which gives a visible sign that the
    // key pressed in the other window reached the main window's command.
    QTest::keyClick(&other, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(Reporter().Texts(), QStringList{"Type the path that you would like saved."});

    // Only the main window is disabled; the other one stays active and still gets the keys. The
    // count stays at the one box from before, and the empty path box shows that Load did nothing
    // either.
    form.setEnabled(false);
    QTest::keyClick(&other, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&other, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(Reporter().boxes.size(), 1);
    QCOMPARE(edit->text(), QString());

    form.setEnabled(true);
    // The same key works again once the window is enabled, so the silence before came from the
    // disabling. The path loaded is the default that the start wrote into the settings file.
    QTest::keyClick(&other, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(edit->text(), "C:\\MERIDIAN\\MAIL\\");
    other.hide();
}

// Each row is a callback taking the Program, because the windows it acts on do not exist yet when
// the rows are built.
void TestMainWindow::exitEndsTheProgram_data() {
    QTest::addColumn<ProgramStep>("route");
    QTest::newRow("button") << ProgramStep(
        [](Program& program) { Child<QPushButton>(program.Main(), "Button2")->click(); });
    QTest::newRow("menu") << ProgramStep(
        [](Program& program) { Child<QAction>(program.Main(), "Exit1")->trigger(); });
    QTest::newRow("Alt+F4") << ProgramStep(
        [](Program& program) { QTest::keyClick(&program.Main(), Qt::Key_F4, Qt::AltModifier); });
    QTest::newRow("window closed") << ProgramStep([](Program& program) { program.Main().close(); });
}

void TestMainWindow::exitEndsTheProgram() {
    QFETCH(ProgramStep, route);
    WriteBytes(SettingsFile(), mail_ + "\r\n");
    TForm1& form = program_.Start();
    Child<QLineEdit>(form, "Edit1")->setText("/typed/but/not/saved");
    // The route is handed over as a callback so that it runs inside the event loop; asking a Qt
    // application to quit before its loop runs has no effect.
    const int code = RunUntilExit([&] { route(program_); });
    QCOMPARE(code, 0);
    // The text typed into the path box must not reach the settings file by leaving the program;
    // the file keeps the path it had at the start.
    QCOMPARE(ReadBytes(SettingsFile()), mail_ + "\r\n");
    form.hide();
}

void TestMainWindow::headerClicksChangeNothing() {
    WriteBytes(SettingsFile(), mail_ + "\r\n");
    TForm1& form = program_.Start();
    QHeaderView* header = Child<QTreeView>(form, "ListView1")->header();
    // Clicks another column first, then the number column twice, since a sortable header sorts on
    // one click and reverses on the next. Ten pixels from a section's left edge lies well inside
    // even the narrowest column, which is 40 wide.
    for (int section : {1, 0, 0}) {
        const QPoint at(header->sectionViewportPosition(section) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(program_.Numbers(), (QStringList{"0001", "0002", "0003"}));
    QVERIFY(!header->isSortIndicatorShown());
    QCOMPARE(program_.SelectedRow(), -1);
}

void TestMainWindow::rowClickSelectsOneRow() {
    WriteBytes(SettingsFile(), mail_ + "\r\n");
    TForm1& form = program_.Start();
    auto* list = Child<QTreeView>(form, "ListView1");
    // Rows count from 0, so the last click lands on "0002". Clicking two rows in turn shows that
    // the second selection replaces the first and does not add to it.
    for (int row : {2, 1}) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QCOMPARE(program_.SelectedRow(), 1);
    QCOMPARE(program_.Numbers()[program_.SelectedRow()], "0002");
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);

    // With the selection gone no message is selected: Delete asks for one.
    list->clearSelection();
    Child<QPushButton>(form, "Button6")->click();
    QCOMPARE(Reporter().Texts(), QStringList{"Select the message to delete."});
    QVERIFY(!program_.Question().isVisible());
}

void TestMainWindow::layoutAndResize() {
    TForm1& form = program_.Start();
    QCOMPARE(form.windowTitle(), "Korvel");
    QCOMPARE(form.centralWidget()->size(), QSize(482, 472));
    // Centred by its outer frame, whatever frame the window system draws.
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Polls, because a window system may place the window a little after it is shown. The two
    // pixels of slack take up the rounding when a centre falls between pixels.
    QTRY_VERIFY((form.frameGeometry().center() - centre).manhattanLength() <= 2);
    // Places within the client area, whichever widget holds the control.
    const auto rect = [&](const char* name) {
        // A control may sit inside another container, where its own position would count from that
        // container. Mapping its corner to the central widget gives every control the same origin.
        const QWidget* control = Child<QWidget>(form, name);
        return QRect(control->mapTo(form.centralWidget(), QPoint(0, 0)), control->size());
    };
    const struct {
        const char* name;
        QRect at;
    } opening[] = {
        {"ListView1", {0, 0, 482, 150}}, {"Bevel1", {0, 150, 482, 83}},
        {"Button1", {8, 160, 73, 20}},   {"Button6", {87, 160, 73, 20}},
        {"Button4", {166, 160, 73, 20}}, {"Button2", {246, 160, 75, 20}},
        {"Image1", {327, 152, 146, 53}}, {"Edit1", {8, 207, 254, 21}},
        {"Button5", {269, 208, 99, 20}}, {"Button3", {375, 208, 99, 20}},
        {"Memo1", {0, 233, 482, 239}},
    };
    // The three bands fill the client area from top to bottom: 150 for the list, 83 for the
    // control strip and 239 for the pane make 472.
    for (const auto& control : opening) QCOMPARE(rect(control.name), control.at);
    // Only the label's corner is checked, as its size depends on how its text measures.
    QCOMPARE(rect("Label1").topLeft(), QPoint(8, 191));

    // Grows the window by a difference because its own height includes the menu bar: 482 + 218
    // gives a client width of 700, and 472 + 128 a height of 600. The list and the strip take the
    // new width only, the pane gets all the new height (600 - 233 = 367), and the controls in the
    // strip stay put.
    form.resize(form.width() + 218, form.height() + 128);
    QTRY_COMPARE(form.centralWidget()->size(), QSize(700, 600));
    QCOMPARE(rect("ListView1"), QRect(0, 0, 700, 150));
    QCOMPARE(rect("Bevel1"), QRect(0, 150, 700, 83));
    QCOMPARE(rect("Memo1"), QRect(0, 233, 700, 367));
    QCOMPARE(rect("Button3"), QRect(375, 208, 99, 20));
    QCOMPARE(rect("Image1"), QRect(327, 152, 146, 53));

    // The logo is drawn at its own size, cut off by its box.
    const QPixmap logo = Child<QLabel>(form, "Image1")->pixmap();
    // The picture is 3 pixels wider and 2 taller than its box of 146 by 53. Scaling it to fit
    // would distort it, so the surplus is cut.
    QCOMPARE(logo.size(), QSize(149, 55));
    QVERIFY(!Child<QLabel>(form, "Image1")->hasScaledContents());
}

// Every family the windows and the printed page ask for by name is drawn
// with that face or one of the same widths, never with whatever face the
// system falls back to (which would cut the texts short, or wrap them
// elsewhere).
void TestMainWindow::fontsDrawnWithFacesOfTheirWidths_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("faces");  // the face itself and those of its widths
    QTest::newRow("MS Sans Serif")
        << "MS Sans Serif"
        << QStringList{"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans"};
    QTest::newRow("Times New Roman")
        << "Times New Roman" << QStringList{"Times New Roman", "Liberation Serif"};
    QTest::newRow("Arial") << "Arial" << QStringList{"Arial", "Liberation Sans"};
}

void TestMainWindow::fontsDrawnWithFacesOfTheirWidths() {
    QFETCH(QString, family);
    QFETCH(QStringList, faces);
    // QFontInfo tells which face the font matching really chose, whereas QFont::family only
    // repeats the name asked for.
    const QString drawn = QFontInfo(PixelFont(family, 16)).family();
    QVERIFY2(faces.contains(drawn), qPrintable(family + " is drawn with " + drawn));
}

void TestMainWindow::controlsAsDesigned() {
    TForm1& form = program_.Start();
    // "MS Sans Serif", with the face this system draws it with.
    QCOMPARE(form.font().family(), FaceFor("MS Sans Serif"));
    QCOMPARE(form.font().pixelSize(), 11);

    auto* list = Child<QTreeView>(form, "ListView1");
    // This is the name the list asks for, not the face drawn; the font test before this one covers
    // the face.
    QCOMPARE(list->font().family(), "Times New Roman");
    QCOMPARE(list->font().pixelSize(), 12);
    const int widths[] = {40, 125, 175, 125};
    const QStringList captions{"   #", "From", "Subject", "Date"};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(list->columnWidth(c), widths[c]);
        QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
    }
    QVERIFY(!list->header()->sectionsClickable());
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The selected row keeps its colour when the window loses the keyboard, as it does whenever a
    // question or dialog opens over it.
    QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
             list->palette().color(QPalette::Active, QPalette::Highlight));

    auto* pane = Child<QPlainTextEdit>(form, "Memo1");
    QCOMPARE(pane->font().family(), "Times New Roman");
    QCOMPARE(pane->font().pixelSize(), 12);
    QVERIFY(pane->isReadOnly());
    QCOMPARE(pane->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(pane->palette().color(QPalette::Base), QColor(192, 192, 192));

    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } buttons[] = {
        {"Button1", "S&can", "Scan Mail Directory"},
        {"Button6", "&Delete", "Delete Current Message"},
        {"Button4", "&Print", "Print Current Message"},
        {"Button2", "E&xit", "Exit Program"},
        {"Button5", "&Save", "Save Mail Directory Path"},
        {"Button3", "&Load", "Load Mail Directory Path"},
    };
    for (const auto& b : buttons) {
        QCOMPARE(Child<QPushButton>(form, b.name)->text(), b.text);
        QCOMPARE(Child<QPushButton>(form, b.name)->toolTip(), b.hint);
    }
    QVERIFY(Child<QPushButton>(form, "Button1")->isDefault());
    QCOMPARE(list->toolTip(), "Click on the message number in the left column");
    QCOMPARE(Child<QLineEdit>(form, "Edit1")->toolTip(),
             "Enter the path of your Meridian mail directory here");
    QCOMPARE(Child<QLabel>(form, "Label1")->text(), "Current Mail Directory:");

    // Tab order; the list and the pane are left out.
    QStringList order;
    auto* w = Child<QWidget>(form, "Edit1");
    // The focus chain is a ring through the window's widgets, including those Tab skips, hence the
    // filter on the focus policy. The condition stands at the end because the walk starts on the
    // same widget that ends it.
    do {
        if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != Child<QWidget>(form, "Edit1"));
    QCOMPARE(order, (QStringList{"Edit1", "Button1", "Button6", "Button4", "Button5", "Button3",
                                 "Button2"}));

    // The menu with its items, separators and shortcuts.
    QStringList menu;
    // Flattens the menus into one list: a top entry's title, then its items as "text|shortcut". An
    // item without a shortcut still gets the bar, as in "&About...|". Each entry of the menu bar
    // must own a menu, since the inner loop uses it without a check.
    for (QAction* top : form.menuBar()->actions()) {
        menu << top->text();
        for (QAction* a : top->menu()->actions())
            menu << (a->isSeparator() ? QString("-") : a->text() + "|" + a->shortcut().toString());
    }
    QCOMPARE(menu, (QStringList{"&File", "S&can Directory|Alt+C", "&Save Mail Directory|Ctrl+S",
                                "&Load Mail Directory|Ctrl+L", "-", "&Print...|Ctrl+P", "-",
                                "E&xit|Alt+F4", "&Help", "&Registration Information|Ctrl+R",
                                "&About...|"}));
}

// The list below is the reference text: the instructions exactly as the
// window shows them, written out here rather than taken from
// InstructionsText() so that any change to that text fails this test. A line
// too long for the source is one literal broken in two, not two lines.
void TestMainWindow::instructionsTextVerbatim() {
    // No letter is selected after a plain start, so the pane shows the instructions. The
    // comparison splits at line ends, which makes trailing spaces count and turns a line end after
    // the last line into an extra empty entry that fails.
    program_.Start();
    // NOLINTBEGIN(bugprone-suspicious-missing-comma): no comma is missing
    const QStringList lines{
        QString(63, ' ') + "INSTRUCTIONS",
        "Enter the path to your Meridian Mail directory in the box labeled \"Current Mail "
        "Directory\" ",
        "then press the button labeled \"Scan\" (or just press enter after typing). If you "
        "entered the ",
        "path correctly your messages should be listed above similar to the way that they are "
        "displayed ",
        "in the mail reader in the game.",
        "",
        "Press \"Save\" if you would like your mail directory automatically scanned each time "
        "that you ",
        "start this program. If you change the text in the box labeled \"Current Mail "
        "Directory\" during ",
        "the session and you would like to return to your saved directory, press \"Load\" then "
        "press ",
        "\"Scan\".",
        "",
        "NOTE: This program will only scan the directory that you point it to. It will NOT "
        "scan the ",
        "game server. If you are in the game and you see the message \"You have new mail from "
        ". . .\" you ",
        "need to open the game mail reader to have the new mail placed on your hard drive.",
        "",
        QString(13, ' ') + "************* PLEASE READ THE README.TXT FILE *************",
    };
    // NOLINTEND(bugprone-suspicious-missing-comma)
    QCOMPARE(program_.ShownText().split('\n'), lines);
}

// While the delete question or the About dialog is open the main window
// takes no input and screen readers report it unavailable, yet it draws
// exactly as it did before, when it was enabled but not active: the
// letter shown stays readable, the logo and the buttons are not greyed.
void TestMainWindow::disabledMainWindowKeepsItsLook_data() {
    QTest::addColumn<OpenWindow>("open");
    QTest::addColumn<ProgramStep>("close");
    // Works only with a message selected, which the test sees to first; otherwise Delete shows an
    // error box and no question opens. The return type is spelled out because a lambda's deduced
    // type drops the reference, and the window itself has to be returned.
    QTest::newRow("delete question") << OpenWindow([](Program& program) -> QWidget& {
        Child<QPushButton>(program.Main(), "Button6")->click();
        return program.Question();
    }) << ProgramStep([](Program& program) { program.Question().Dismiss(); });
    QTest::newRow("About dialog") << OpenWindow([](Program& program) -> QWidget& {
        Child<QAction>(program.Main(), "About1")->trigger();
        return program.About();
    }) << ProgramStep([](Program& program) { program.About().DoneClick(); });
}

void TestMainWindow::disabledMainWindowKeepsItsLook() {
    QFETCH(OpenWindow, open);
    QFETCH(ProgramStep, close);
    WriteBytes(SettingsFile(), mail_ + "\r\n");
    TForm1& form = program_.Start();
    program_.ClickRow(1);                              // a letter shown, its row selected
    QTest::mouseMove(Child<QWidget>(form, "Label1"));  // hovering over nothing
    // The notice takes the keyboard but leaves the main window enabled. The reference picture is
    // thus taken of an inactive window, just as it will be under the question, and the two
    // pictures can differ only by the disabling.
    program_.Notice().ShowNotice();
    QVERIFY(QTest::qWaitForWindowActive(&program_.Notice()));
    const QImage enabled = form.grab().toImage();
    program_.Notice().DoneClick();

    QWidget* asking = &open(program_);
    QVERIFY(QTest::qWaitForWindowActive(asking));
    QVERIFY(!form.isEnabled());
    // Asks the list and not the window, to show that the state reported to screen readers reaches
    // the controls inside.
    QVERIFY(QAccessible::queryAccessibleInterface(&program_.List())->state().disabled);

    // Every control's colours while disabled are its colours while
    // enabled (named here; the picture below shows all the rest).
    const QList<QPalette::ColorRole> roles{
        QPalette::Window, QPalette::WindowText, QPalette::Base,      QPalette::Text,
        QPalette::Button, QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText};
    QList<QWidget*> controls = form.findChildren<QWidget*>();
    controls.prepend(&form);
    for (const QWidget* control : controls) {
        // findChildren also returns widgets that are children of the form by ownership but live in
        // windows of their own, and these are not part of its picture.
        if (control->window() != &form) continue;  // menus, the question
        for (const QPalette::ColorRole role : roles) {
            QVERIFY2(control->palette().color(QPalette::Disabled, role) ==
                         control->palette().color(QPalette::Active, role),
                     qPrintable(control->objectName() + " " + control->metaObject()->className() +
                                " role " + QString::number(role)));
        }
    }
    // Compares every pixel, so the mouse pointer, the selection and the letter shown must be the
    // same as in the first picture. This is why the pointer was parked over the label before.
    QCOMPARE(form.grab().toImage(), enabled);

    close(program_);
    // Checked without waiting: closing the question or the dialog has to enable the main window
    // before the call returns.
    QVERIFY(form.isEnabled());
}

void TestMainWindow::readableBySceenReaders() {
    WriteBytes(SettingsFile(), mail_ + "\r\n");
    TForm1& form = program_.Start();
    for (const char* name : {"ListView1", "Edit1", "Memo1", "Image1", "Label1", "Button1",
                             "Button2", "Button3", "Button4", "Button5", "Button6"}) {
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(Child<QWidget>(form, name));
        QVERIFY2(control && !control->text(QAccessible::Name).isEmpty(), name);
    }
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(Child<QWidget>(form, "ListView1"));
    // Needed before the loop below, which uses the table interface without checking for null.
    QVERIFY(list->tableInterface());
    QStringList cells;
    for (int row = 0; row < list->tableInterface()->rowCount(); ++row)
        cells << list->tableInterface()->cellAt(row, 1)->text(QAccessible::Name);
    QVERIFY2(cells.contains("Ysolde Marrow"), qPrintable(cells.join(',')));

    // An empty path box makes Save answer with an error box, the sign that the press made through
    // the accessibility interface arrived.
    Child<QLineEdit>(form, "Edit1")->clear();
    QAccessibleInterface* save =
        QAccessible::queryAccessibleInterface(Child<QWidget>(form, "Button5"));
    QCOMPARE(save->role(), QAccessible::Button);
    save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Polls, as a press through the accessibility interface may click the button only after
    // doAction has returned.
    QTRY_COMPARE(Reporter().Texts(), QStringList{"Type the path that you would like saved."});
}
