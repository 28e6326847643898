#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "cli/command.h"
#include "cli/system.h"
#include "mailstore/file_system.h"
#include "mailstore/typed_path.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
