#include <QCoreApplication>
#include <QFile>
#include <QLibrary>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/print_module.h"
#include "cli/system.h"
#include "cli/texts.h"
#include "mailstore/file_system.h"
#include "mailstore/typed_path.h"
#include "qtglue/text_codec.h"

namespace {

QtMessageHandler qtMessages = nullptr;

// Qt's messages but one: without a desktop session (su, cron, ssh) there is
// no XDG_RUNTIME_DIR, which the drawing platform asks for; Qt then takes a
// folder of its own, which serves print as well, so there is nothing for the
// user to do.
void QuietStartUp(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set")) return;
    if (qtMessages != nullptr) qtMessages(type, context, message);
}

// The module that prints: beside the program (a build, Windows), or in
// ../libexec/korvel (an installed Linux program). Only these two places, both
// found from the program's own file, never from the working directory or a
// search path.
struct PrintModule {
    std::unique_ptr<QCoreApplication> app;
    const korvel::LetterPrinter* printer = nullptr;
    QString failure;
};

// Tells a failure that ended the program on the error stream.
void Tell(QIODevice& err, const QString& message) {
    err.write(QStringLiteral("%1: %2\n")
                  .arg(QString::fromLatin1(korvel::kProgramName), message)
                  .toUtf8());
}

PrintModule LoadPrintModule(int& argc, char** argv) {
    PrintModule module;
    const std::string here = korvel::ProgramDirectory();
    const std::string file = korvel::ModuleFileName("korvel-cli-print");
    if (here.empty()) {
        module.failure = korvel::ProgramFolderUnknown();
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
    std::vector<std::string> bytes;
    for (int i = 0; i < argc; ++i) {
        early << QString::fromLocal8Bit(argv[i]);
        bytes.emplace_back(argv[i]);
    }
    PrintModule print;
    qtMessages = qInstallMessageHandler(QuietStartUp);
    if (korvel::CommandDrawsPages(early)) print = LoadPrintModule(argc, argv);
    std::unique_ptr<QCoreApplication> app = std::move(print.app);
    if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
    korvel::PrepareConsole();
    korvel::UndoWritesOnInterrupt();
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    const std::unique_ptr<QIODevice> out =
        korvel::OpenStandardStream(korvel::StandardStream::Output);
    const std::unique_ptr<QIODevice> err =
        korvel::OpenStandardStream(korvel::StandardStream::Error);
    const korvel::CliSetUp setUp{.in = in,
                                 .out = *out,
                                 .err = *err,
                                 .inputIsTerminal = korvel::StandardInputIsTerminal(),
                                 .terminalColumns = korvel::StandardOutputColumns(),
                                 .startDirectory = korvel::CurrentDirectory(),
                                 .menuSettingsDirectory = korvel::MenuSettingsDirectory(),
                                 .winePrefix = korvel::WinePrefixFromEnvironment(),
                                 .maildirInfoSeparator = korvel::MaildirInfoSeparator(),
                                 .letterPrinter = print.printer,
                                 .noPrinterReason = print.failure};
    try {
        return korvel::RunCli(korvel::ProgramArguments(bytes), setUp);
    } catch (const std::bad_alloc&) {
        Tell(*err, korvel::OutOfMemory());
    } catch (const std::exception& error) {
        Tell(*err, korvel::UnexpectedFailure(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        Tell(*err, korvel::UnexpectedFailure(QString()));
    }
    return korvel::kExitFailed;
}
