#include <QCoreApplication>
#include <QFile>
#include <QLibrary>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/letter_printer.h"
#include "cli/system.h"
#include "mailstore/file_system.h"
#include "mailstore/typed_path.h"
#include "qtglue/text_codec.h"

namespace {

// The module that prints: beside the program (a build, Windows), or in
// ../libexec/korvel (an installed Linux program). Only these two places, both
// found from the program's own file, never from the working directory or a
// search path.
struct PrintModule {
    std::unique_ptr<QCoreApplication> app;
    const korvel::LetterPrinter* printer = nullptr;
    QString failure;
};

PrintModule LoadPrintModule(int& argc, char** argv) {
    PrintModule module;
    const std::string here = korvel::ProgramDirectory();
    const std::string file = korvel::ModuleFileName("korvel-cli-print");
    if (here.empty()) {
        module.failure = QStringLiteral("the program's folder is not known");
        return module;
    }
    static QLibrary library;
    QStringList failures;
    for (const std::string& folder :
         {here,
          korvel::JoinPath(korvel::JoinPath(korvel::JoinPath(here, ".."), "libexec"), "korvel")}) {
        library.setFileName(korvel::PathFromBytes(korvel::JoinPath(folder, file)));
        if (library.load()) break;
        failures << library.errorString();
    }
    using Start = decltype(&KorvelCliStartDrawing);
    using Printer = decltype(&KorvelCliLetterPrinter);
    const auto start = reinterpret_cast<Start>(library.resolve("KorvelCliStartDrawing"));
    const auto printer = reinterpret_cast<Printer>(library.resolve("KorvelCliLetterPrinter"));
    if (start == nullptr || printer == nullptr) {
        module.failure = library.isLoaded() ? library.errorString() : failures.join(u"; ");
        return module;
    }
    module.app.reset(start(&argc, argv));
    module.printer = printer();
    return module;
}

}  // namespace

int main(int argc, char** argv) {
    // Print lays out pages with fonts, which takes a module of its own and
    // the widgets' application object; the other commands start faster
    // without them. The command's name is plain ASCII, so the arguments as
    // the C library gives them tell it on every system.
    QStringList early;
    for (int i = 0; i < argc; ++i) early << QString::fromLocal8Bit(argv[i]);
    PrintModule print;
    if (korvel::CommandDrawsPages(early)) print = LoadPrintModule(argc, argv);
    std::unique_ptr<QCoreApplication> app = std::move(print.app);
    if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
    korvel::PrepareConsole();
    korvel::UndoWritesOnInterrupt();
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
                                 korvel::MaildirInfoSeparator(),
                                 print.printer,
                                 print.failure};
    return korvel::RunCli(QCoreApplication::arguments(), setUp);
}
