#include "cli/command.h"

#include <QCommandLineOption>
#include <QDir>
#include <QFileDevice>

#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/mail_directory.h"
#include "mailstore/typed_path.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

constexpr qsizetype kOutputChunk = 64 * 1024;

QString DirOptionName() { return QStringLiteral("dir"); }

QCommandLineOption DirOption() {
    return QCommandLineOption(DirOptionName(), QStringLiteral("The mail directory."),
                              QStringLiteral("DIR"));
}

QCommandLineOption HelpOption() {
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("This help."));
}

// Writes what is written on `device` through to the system.
void FlushDevice(QIODevice& device) {
    if (auto* file = qobject_cast<QFileDevice*>(&device)) file->flush();
}

void WriteNow(QIODevice& device, const QString& text) {
    device.write(text.toUtf8());
    FlushDevice(device);
}

// The options part of a parser's help: what follows its "Options:" line.
QString OptionsHelp(const QCommandLineParser& parser) {
    const QString help = parser.helpText();
    const qsizetype options = help.indexOf(QStringLiteral("Options:"));
    return options < 0 ? QString() : help.mid(options);
}

QString CommandHelp(const Command& command) {
    QCommandLineParser parser;
    parser.addOption(HelpOption());
    command.Define(parser);
    QString help = CommandUsage(command.Name(), command.Synopsis()) + QStringLiteral("\n") +
                   command.Summary() + QStringLiteral("\n\n") + OptionsHelp(parser);
    if (!help.endsWith(u'\n')) help += u'\n';
    return help;
}

QString CommandLines(const std::vector<std::unique_ptr<Command>>& commands) {
    QString lines;
    for (const auto& command : commands)
        lines += QStringLiteral("  %1 %2\n      %3\n")
                     .arg(command->Name(), command->Synopsis(), command->Summary());
    return lines;
}

int Usage(const CliSetUp& setUp, const QString& message, const QString& usage,
          const QString& command) {
    WriteNow(setUp.err, QStringLiteral("%1: %2\n").arg(QString::fromLatin1(kProgramName), message) +
                            usage + TryHelp(command));
    return kExitUsage;
}

// The program's own options, before the command; returns --version.
QCommandLineOption DefineProgramOptions(QCommandLineParser& parser) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("The version."));
    parser.addOption(DirOption());
    parser.addOption(HelpOption());
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command."));
    return version;
}

int RunCommand(const Command& command, const QStringList& arguments, const CliSetUp& setUp,
               std::optional<QString> mailDirectory) {
    const QString usage = CommandUsage(command.Name(), command.Synopsis());
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(DirOption());
    parser.addOption(HelpOption());
    command.Define(parser);
    if (!parser.parse(arguments)) return Usage(setUp, parser.errorText(), usage, command.Name());
    if (parser.isSet(QStringLiteral("help"))) {
        WriteNow(setUp.out, CommandHelp(command));
        return kExitOk;
    }
    if (parser.isSet(DirOptionName())) mailDirectory = parser.value(DirOptionName());
    CommandContext context(setUp, mailDirectory);
    try {
        const int status = command.Run(context, parser);
        context.Out().Flush();
        return status == kExitOk ? context.Status() : status;
    } catch (const UsageError& error) {
        context.Out().Flush();
        return Usage(setUp, QString::fromStdString(error.what()), usage, command.Name());
    } catch (const CommandFailure& error) {
        context.Out().Flush();
        context.Fail(QString::fromStdString(error.what()));
        return kExitFailed;
    }
}

}  // namespace

// --- Output -------------------------------------------------------------------

void Output::Write(QByteArrayView bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kOutputChunk) Flush();
}

void Output::Flush() {
    if (buffer_.isEmpty()) return;
    device_.write(buffer_);
    buffer_.clear();
    FlushDevice(device_);
}

// --- The context ----------------------------------------------------------------

CommandContext::CommandContext(const CliSetUp& setUp, std::optional<QString> mailDirectory)
    : setUp_(setUp), mailDirectory_(std::move(mailDirectory)), out_(setUp.out) {}

void CommandContext::Fail(const QString& message) {
    failed_ = true;
    out_.Flush();
    WriteNow(setUp_.err,
             QStringLiteral("%1: %2\n").arg(QString::fromLatin1(kProgramName), message));
}

void CommandContext::FailLetter(const std::string& fileName, const QString& reason) {
    Fail(QStringLiteral("%1: %2").arg(PathFromBytes(fileName), reason));
}

void CommandContext::Ask(const QString& text) {
    out_.Flush();
    WriteNow(setUp_.err, text);
}

std::optional<QString> CommandContext::ReadAnswer() {
    QByteArray line;
    char c = 0;
    bool any = false;
    while (setUp_.in.getChar(&c)) {
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (!any) return std::nullopt;
    return QString::fromUtf8(line).trimmed();
}

std::string CommandContext::UserPath(const QString& path) const {
    const std::string bytes = PathToBytes(path);
    if (QDir::isAbsolutePath(path)) return bytes;
    return JoinPath(setUp_.startDirectory, bytes);
}

MailFolder CommandContext::OpenMailDirectory() const {
    const DirectoryHandle start = DirectoryHandle::Open(setUp_.startDirectory);
    std::string typed;
    if (mailDirectory_) {
        typed = PathToBytes(*mailDirectory_);
    } else {
        std::optional<std::string> saved;
        for (const std::string& place : {setUp_.startDirectory, setUp_.menuSettingsDirectory}) {
            if (place.empty()) continue;
            try {
                saved = ReadSavedMailDirectory(DirectoryHandle::Open(place));
            } catch (const IoError& error) {
                throw CommandFailure(
                    SettingsUnreadable(PathFromBytes(place), QString::fromStdString(error.what())));
            }
            if (saved) break;
        }
        typed = saved.value_or(kDefaultMailDirectory);
    }
    const std::string prefix = WinePrefixFrom(setUp_.startDirectory, setUp_.winePrefix);
    const std::optional<std::string> target = ResolveTypedPath(typed, prefix);
    if (!target) throw CommandFailure(NoDriveInPrefix(PathFromBytes(typed), PathFromBytes(prefix)));
    MailFolder folder;
    folder.directory = DirectoryHandle::Enter(start, *target);
    if (!folder.directory.IsOpen())
        throw CommandFailure(CannotEnterDirectory(PathFromBytes(typed)));
    folder.path = folder.directory.Path();
    if (!CanListEntries(folder.directory))
        throw CommandFailure(CannotListDirectory(PathFromBytes(folder.path)));
    return folder;
}

// --- The program ------------------------------------------------------------------

std::vector<std::unique_ptr<Command>> AllCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(MakeListCommand());
    commands.push_back(MakeShowCommand());
    commands.push_back(MakeSearchCommand());
    commands.push_back(MakePrintCommand());
    commands.push_back(MakeDeleteCommand());
    commands.push_back(MakeExportCommand());
    commands.push_back(MakeArchiveCommand());
    return commands;
}

bool CommandDrawsPages(const QStringList& arguments) {
    QCommandLineParser parser;
    DefineProgramOptions(parser);
    return parser.parse(arguments) && !parser.isSet(QStringLiteral("help")) &&
           parser.positionalArguments().value(0) == u"print";
}

int RunCli(const QStringList& arguments, const CliSetUp& setUp) {
    const auto commands = AllCommands();
    QCommandLineParser parser;
    const QCommandLineOption version = DefineProgramOptions(parser);
    if (!parser.parse(arguments)) return Usage(setUp, parser.errorText(), ProgramUsage(), {});
    if (parser.isSet(version)) {
        WriteNow(setUp.out, QStringLiteral("%1 %2\n").arg(QString::fromLatin1(kProgramName),
                                                          QStringLiteral(KORVEL_VERSION)));
        return kExitOk;
    }
    QStringList rest = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("help")) ||
        (!rest.isEmpty() && rest.first() == u"help" && rest.size() == 1)) {
        WriteNow(setUp.out, ProgramHelp(CommandLines(commands)));
        return kExitOk;
    }
    if (rest.isEmpty()) return Usage(setUp, NoCommand(), ProgramUsage(), {});
    std::optional<QString> mailDirectory;
    if (parser.isSet(DirOptionName())) mailDirectory = parser.value(DirOptionName());

    const bool help = rest.first() == u"help";
    const QString name = help ? rest.at(1) : rest.first();
    for (const auto& command : commands) {
        if (command->Name() != name) continue;
        if (help) {
            WriteNow(setUp.out, CommandHelp(*command));
            return kExitOk;
        }
        rest.first() = QStringLiteral("%1 %2").arg(QString::fromLatin1(kProgramName), name);
        return RunCommand(*command, rest, setUp, mailDirectory);
    }
    return Usage(setUp, UnknownCommand(name), ProgramUsage(), {});
}

}  // namespace korvel
