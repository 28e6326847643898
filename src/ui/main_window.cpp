#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include "mailstore/errors.h"
#include "mailstore/message_summary.h"
#include "qtglue/pixel_font.h"
#include "qtglue/text_codec.h"
#include "reading/message_loader.h"
#include "reading/print_buffer.h"
#include "ui/enabled_look.h"
#include "ui/message_pane.h"
#include "ui/picture.h"
#include "ui/print_command.h"
#include "ui/small_window_frame.h"
#include "ui/texts.h"
#include "ui_main_window.h"

namespace korvel {

namespace {

// The client area at opening; the form's layout keeps the list and the band
// below it at their heights and gives the rest to the message pane.
constexpr int kClientWidth = kPaneWidth;  // the message pane spans the window
constexpr int kClientHeight = 472;
constexpr int kColumnWidths[MessageListModel::ColumnCount] = {40, 125, 175, 125};

// The wait cursor over all of the program's windows while it lives. A scan
// holds the event loop until it is done, so the cursor is the only sign of
// work the window system can show meanwhile; it goes before an error box
// from the scan appears.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

std::unique_ptr<Ui::TForm1> TForm1::BuildUi(QMainWindow* window) {
    auto ui = std::make_unique<Ui::TForm1>();
    ui->setupUi(window);
    return ui;
}

TForm1::TForm1(ErrorReporter& reporter, PrintDialogRunner& printDialog,
               PrintSubmitter& printSubmitter, const std::string& startDirectory,
               const std::string& winePrefix)
    : ui_(BuildUi(this)),
      runner_(reporter),
      pathText_(ui_->Edit1),
      directory_(pathText_, model_, startDirectory, winePrefix),
      printDialog1_(printDialog),
      printSubmitter_(printSubmitter) {
    SetUpControls();
    ConnectCommands();
    FormCreate();
}

TForm1::~TForm1() { ui_->ListView1->setModel(nullptr); }

void TForm1::SetUpControls() {
    setWindowIcon(QIcon(QStringLiteral(":/pictures/window_icon.png")));

    QTreeView* list = ui_->ListView1;
    list->setFont(PixelFont(QStringLiteral("Times New Roman"), 12));
    list->setModel(&model_);
    QHeaderView* header = list->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < MessageListModel::ColumnCount; ++column)
        list->setColumnWidth(column, kColumnWidths[column]);
    // The selected row stays marked when the list loses the focus.
    QPalette listPalette = list->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        listPalette.setColor(QPalette::Inactive, role, listPalette.color(QPalette::Active, role));
    list->setPalette(listPalette);

    ui_->Image1->setPixmap(Picture(QStringLiteral(":/pictures/logo.png")));
    ui_->Label1->adjustSize();

    QPlainTextEdit* pane = ui_->Memo1;
    pane->setFont(PaneFont());
    pane->setWordWrapMode(PlainTextWrapOption().wrapMode());
    QPalette panePalette = pane->palette();
    panePalette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    pane->setPalette(panePalette);
    pane->setPlainText(InstructionsText());

    // Alt+C belongs to the menu's "Scan Directory"; the button's own mnemonic
    // would make the key ambiguous. Enter on a focused button presses it.
    ui_->Button1->setShortcut(QKeySequence());
    for (QPushButton* button :
         {ui_->Button2, ui_->Button3, ui_->Button4, ui_->Button5, ui_->Button6})
        button->setAutoDefault(true);

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    ui_->Edit1->setFocus();
    // Disabled while the delete question or the About dialog is open, the
    // window still looks as it did.
    KeepEnabledLook(*this);
}

void TForm1::ConnectCommands() {
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui_->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui_->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui_->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(ui_->Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    // A click with the mouse shows the message; moving the selection with the
    // keyboard does not.
    connect(ui_->ListView1, &QAbstractItemView::clicked, this, &TForm1::ListView1Click);

    // The menu's shortcuts serve the whole program (also when the notice
    // window or the splash is active), but only while this window takes
    // input.
    const auto onItem = [this](QAction* item, void (TForm1::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] {
            if (isEnabled()) (this->*handler)();
        });
    };
    onItem(ui_->New1, &TForm1::New1Click);
    onItem(ui_->Save1, &TForm1::Save1Click);
    onItem(ui_->Load1, &TForm1::Load1Click);
    onItem(ui_->Print1, &TForm1::Print1Click);
    onItem(ui_->Exit1, &TForm1::Exit1Click);
    onItem(ui_->RegistrationInformation1, &TForm1::RegistrationInformation1Click);
    onItem(ui_->About1, &TForm1::About1Click);
}

void TForm1::FormCreate() {
    // The window exists but is not shown yet: the cursor applies to the
    // program's windows as soon as any is shown, and goes with the scan.
    runner_.Run([this] {
        const WaitCursor wait;
        directory_.ReadStartupSettings();
    });
}

void TForm1::ShowCentred() {
    // Centred by its outer frame, once the window system has told the frame;
    // after that the window is the user's to move and resize. On a screen
    // too small for the designed size, the window starts as large as fits
    // (the layout gives the lost room from the message pane).
    const QSize designed = size();
    (new FramePlacement(*this))
        ->Set(
            [designed](QWidget& window, QMargins frame) {
                window.resize(FittedClientSize(window, designed, frame));
                window.move(CentredCorner(window, window.size().grownBy(frame)));
            },
            true);
    show();
}

int TForm1::SelectedRow() const {
    const QModelIndexList rows = ui_->ListView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TForm1::SelectRow(int row) {
    QItemSelectionModel* selection = ui_->ListView1->selectionModel();
    if (row < 0 || row >= model_.rowCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = model_.index(row, 0);
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::optional<TMessageSummary> TForm1::SelectedMessage() const {
    const int row = SelectedRow();
    if (row < 0) return std::nullopt;
    return model_.Summary(row);
}

void TForm1::Button1Click() {
    runner_.Run([this] {
        const WaitCursor wait;
        directory_.ScanMailDirectory();
    });
}

void TForm1::Button2Click() { QCoreApplication::exit(0); }

void TForm1::Button3Click() {
    runner_.Run([this] { directory_.LoadMailDirectory(); });
}

void TForm1::Button5Click() {
    runner_.Run([this] { directory_.SaveMailDirectory(); });
}

// The print buffer lives with its holder, created after this window: Print
// announces the command, and the holder answers through Print(buffer).
void TForm1::Button4Click() { emit PrintAsked(); }

void TForm1::Print(const TPrintBuffer& buffer) {
    runner_.Run([this, &buffer] {
        PrintMessage(SelectedRow() >= 0, buffer, printDialog1_, printSubmitter_, this);
    });
}

void TForm1::Button6Click() {
    std::string fileName;
    const bool selected = runner_.Run([this, &fileName] {
        const auto message = SelectedMessage();
        if (!message) throw GeneralError(kSelectMessageToDelete);
        fileName = FileNameInTexts(message->FileName);
    });
    if (selected) emit DeleteAsked(fileName);
}

void TForm1::ListView1Click() { ShowMessageText(); }

void TForm1::ShowMessageText() {
    std::optional<QString> shown;  // the shown message's file name
    runner_.Run([this, &shown] {
        const auto message = SelectedMessage();
        if (!message) return;
        // Loading throws before anything changes, so on an error the pane
        // and the print buffer keep what they held.
        const QString text = LoadMessageForPane(directory_.ListedDirectory(), message->FileName);
        ui_->Memo1->setPlainText(text);
        shown = PathFromBytes(message->FileName);
    });
    if (shown) emit MessageShown(CapturePaneLayout(*ui_->Memo1), *shown);
}

void TForm1::New1Click() { ui_->Button1->click(); }
void TForm1::Save1Click() { ui_->Button5->click(); }
void TForm1::Load1Click() { ui_->Button3->click(); }
void TForm1::Print1Click() { ui_->Button4->click(); }
void TForm1::Exit1Click() { ui_->Button2->click(); }

void TForm1::About1Click() { emit AboutAsked(); }

void TForm1::RegistrationInformation1Click() { emit NoticeAsked(); }

void TForm1::DeleteSelectedMessage() {
    const bool deleted = runner_.Run([this] {
        // The row selected now. With none, and for the empty row of an
        // entry that could not be read, the name is empty: nothing is
        // deleted, "File not Found".
        const auto message = SelectedMessage();
        directory_.DeleteMessageFile(message ? message->FileName : std::string());
    });
    if (!deleted) return;  // the question stays open
    // The question goes first: it gives this window the input back, and a
    // disabled Scan button would not take the click.
    emit DeleteSettled();
    ui_->Button1->click();  // the list without the deleted message
}

void TForm1::KeepSelectedMessage() {
    // The row selected while the question was open is selected again once
    // the question has gone (none: no row stays selected).
    const int row = SelectedRow();
    emit DeleteSettled();
    SelectRow(row);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Enter that no control took presses the default button, Scan.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ui_->Button1->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // While the delete question or the About dialog is open the window takes
    // no input, and that includes a request to close it (its close button,
    // or Alt+F4 through the window manager after a click on it): refused.
    // Otherwise closing the main window ends the program, whatever else is
    // open.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}

}  // namespace korvel
