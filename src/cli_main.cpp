#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/system.h"
#include "mailstore/file_system.h"
#include "mailstore/typed_path.h"
#include "qtglue/font_faces.h"

int main(int argc, char** argv) {
    // Print lays out pages with fonts, which takes the widgets' application
    // object; the other commands start faster on Qt Core's. The command's
    // name is plain ASCII, so the arguments as the C library gives them tell
    // it on every system.
    QStringList early;
    for (int i = 0; i < argc; ++i) early << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (korvel::CommandDrawsPages(early)) {
        korvel::PrepareDrawing();
        korvel::ChooseFontEngine();
        app = std::make_unique<QApplication>(argc, argv);
        korvel::NameFontStandIns();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    korvel::PrepareConsole();
    QFile in;
    QFile out;
    QFile err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    const korvel::CliSetUp setUp{in,
                                 out,
                                 err,
                                 korvel::StandardInputIsTerminal(),
                                 korvel::CurrentDirectory(),
                                 korvel::MenuSettingsDirectory(),
                                 korvel::WinePrefixFromEnvironment(),
                                 korvel::MaildirInfoSeparator()};
    return korvel::RunCli(QCoreApplication::arguments(), setUp);
}
