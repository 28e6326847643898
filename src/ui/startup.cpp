#include "ui/startup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPushButton>

#include "mailstore/file_system.h"
#include "mailstore/typed_path.h"
#include "printing/print_submission.h"
#include "qtglue/font_faces.h"
#include "qtglue/pixel_font.h"
#include "ui/about_form.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"
#include "ui/notice_form.h"
#include "ui/print_buffer_form.h"
#include "ui/print_dialog.h"
#include "ui/texts.h"

namespace korvel {

void PrepareApplication() {
    // The application name doubles as the title; a display name of its own
    // would be appended to the captions of the other windows.
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    // The desktop entry this program belongs to (set where the build is
    // configured, so it always names the installed entry).
    QGuiApplication::setDesktopFileName(QStringLiteral(KORVEL_APP_ID));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    // Every window's default font, set once: "MS Sans Serif", 11 pixels high.
    // Where a face the windows and the printed page ask for is missing, one
    // of the same widths serves better than the system's default.
    NameFontStandIns();
    QApplication::setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
}

KorvelWindows::KorvelWindows(const WindowsSetUp& setUp) {
    // 1. The main window: its creation reads the settings and scans; an
    // error there is shown and start-up goes on.
    form1_ = std::make_unique<TForm1>(setUp.reporter, setUp.printDialog, setUp.printSubmitter,
                                      setUp.startDirectory, setUp.winePrefix);
    form1_->ShowCentred();

    // 2. The delete confirmation, which disables the main window while it asks.
    form2_ = std::make_unique<TForm2>(*form1_);

    // 3. The print buffer holder, never shown.
    form3_ = std::make_unique<TForm3>();

    // 4. The About window: its creation shows the splash over the main window.
    about_ = std::make_unique<TAbout_Form>(*form1_, setUp.splashTime);

    // 5. The notice window, hidden.
    form5_ = std::make_unique<TForm5>();

    ConnectWindows();
}

void KorvelWindows::ConnectWindows() {
    TForm1* main = form1_.get();
    TForm2* question = form2_.get();
    TForm3* buffer = form3_.get();

    // Delete: the main window asks, the question answers, the main window
    // acts on the answer and the question goes.
    QObject::connect(main, &TForm1::DeleteAsked, question, &TForm2::Ask);
    QObject::connect(question, &TForm2::DeleteConfirmed, main, &TForm1::DeleteSelectedMessage);
    QObject::connect(question, &TForm2::DeleteDeclined, main, &TForm1::KeepSelectedMessage);
    QObject::connect(main, &TForm1::DeleteSettled, question, &TForm2::Dismiss);

    // The message shown goes into the print buffer, which Print prints.
    QObject::connect(main, &TForm1::MessageShown, buffer, &TForm3::Fill);
    QObject::connect(main, &TForm1::PrintAsked, buffer,
                     [main, buffer] { main->Print(buffer->Memo1()); });

    QObject::connect(main, &TForm1::AboutAsked, about_.get(), &TAbout_Form::ShowAsDialog);
    QObject::connect(main, &TForm1::NoticeAsked, form5_.get(), &TForm5::ShowNotice);
}

KorvelWindows::~KorvelWindows() = default;

int RunKorvel(int argc, char** argv) {
    ChooseFontEngine();
    QApplication app(argc, argv);
    PrepareApplication();
    MessageBoxReporter reporter;
    SystemPrintDialogRunner printDialog;
    const std::unique_ptr<PrintSubmitter> printSubmitter = PlatformPrintSubmitter();
    // The only look at the process's working directory (nothing changes it)
    // and at the Wine prefix the environment names.
    KorvelWindows windows({.reporter = reporter,
                           .startDirectory = CurrentDirectory(),
                           .winePrefix = WinePrefixFromEnvironment(),
                           .printDialog = printDialog,
                           .printSubmitter = *printSubmitter});
    return QApplication::exec();
}

}  // namespace korvel
