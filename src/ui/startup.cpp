#include "ui/startup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPushButton>

#include "mailstore/drive_path.h"
#include "ui/about_form.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"
#include "ui/notice_form.h"
#include "ui/print_buffer_form.h"

namespace korvel {

void PrepareApplication() {
    // The application name doubles as the title; a display name of its own
    // would be appended to the captions of the other windows.
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.korvel"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    // The windows ask for "MS Sans Serif"; where it is missing, a face of the
    // same width serves better than the system's default.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans")});
}

KorvelWindows::KorvelWindows(ErrorReporter& reporter, std::chrono::milliseconds splashTime) {
    // 1. The main window: its creation reads the settings and scans; an
    // error there is shown and start-up goes on.
    form1_ = std::make_unique<TForm1>(reporter, WinePrefixFromEnvironment());
    TForm1* form1 = form1_.get();
    form1->ShowCentred();

    // 2. The delete confirmation. Yes deletes the file of the row selected
    // now from the directory the list was read from, then rescans.
    DeleteConfirmationHooks hooks;
    hooks.mainWindow = form1;
    hooks.runCommand = [form1](std::function<void()> command) { form1->Runner().Run(command); };
    hooks.deleteSelected = [form1] {
        const TMessageSummary* message = form1->SelectedMessage();
        form1->Directory().DeleteMessageFile(message ? message->FileName : std::string());
    };
    hooks.rescan = [form1] { form1->Button1()->click(); };
    hooks.selectedRow = [form1] { return form1->SelectedRow(); };
    hooks.selectRow = [form1](int row) { form1->SelectRow(row); };
    form2_ = std::make_unique<TForm2>(std::move(hooks));

    // 3. The print buffer holder, never shown.
    form3_ = std::make_unique<TForm3>();

    // 4. The About window: its creation shows the splash over the main window.
    about_ = std::make_unique<TAbout_Form>(form1, splashTime);

    // 5. The notice window, hidden.
    form5_ = std::make_unique<TForm5>();

    form1->SetCompanions({form2_.get(), form3_.get(), about_.get(), form5_.get()});
}

KorvelWindows::~KorvelWindows() = default;

int RunKorvel(int argc, char** argv) {
    QApplication app(argc, argv);
    PrepareApplication();
    MessageBoxReporter reporter;
    KorvelWindows windows(reporter);
    return QApplication::exec();
}

}  // namespace korvel
