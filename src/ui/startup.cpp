#include "ui/startup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

#include "ui/main_window.h"

namespace korvel {

void PrepareApplication() {
    // The application name doubles as the title; a display name of its own
    // would be appended to the captions of the other windows.
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("korvel"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    // The windows ask for "MS Sans Serif"; where it is missing, a face of the
    // same width serves better than the system's default.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans")});
}

KorvelWindows::KorvelWindows(ErrorReporter& reporter) {
    // 1. The main window: its creation reads the settings and scans; an
    // error there is shown and start-up goes on.
    form1_ = std::make_unique<TForm1>(reporter);
    form1_->ShowCentred();
    // 2.-5. The delete confirmation (Form2), the print buffer holder (Form3),
    // the About window with its splash (About_Form) and the notice window
    // (Form5) are created here, in this order, once their units exist.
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
