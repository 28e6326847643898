/*
 * Runs one command line: RunCli parses the program's own options, picks a command by name and
 * hands the remaining arguments to RunCommand, which parses them again with that command's options
 * and runs it on a CommandContext. What a command writes is gathered in an Output and goes to
 * standard output in chunks, while messages and questions go straight to the error device after a
 * flush, which keeps the two in order. Failures travel as exceptions, which RunCommand turns into
 * a message and an exit status. Arguments are held as QString in a form that keeps bytes that are
 * not UTF-8, so that ArgumentBytes can give the typed bytes back.
 */
#include "cli/command.h"

#include <QCommandLineOption>
#include <QDir>
#include <QFileDevice>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "cli/texts.h"
#include "qtglue/text_codec.h"
#include "reading/message_text.h"

namespace korvel {

namespace {

// A threshold, not a limit: Output::Write compares after appending, so one large write leaves as a
// single piece of more than 64 KiB.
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
    // A device of another kind, such as a memory buffer, is left as it is.
    if (auto* file = qobject_cast<QFileDevice*>(&device)) file->flush();
}

void WriteNow(QIODevice& device, const QString& text) {
    device.write(text.toUtf8());
    FlushDevice(device);
}

// Writes `text` on standard output; the exit status, 1 when that failed (and
// told, but for a closed pipe).
int WriteOut(const CliSetUp& setUp, const QString& text) {
    // Goes round Output's buffer, which is fine only because help and version texts are written
    // where no CommandContext exists yet.
    try {
        WriteThrough(setUp.out, QByteArrayView(text.toUtf8()));
        return kExitOk;
    } catch (const OutputFailure& failure) {
        if (!failure.ClosedPipe())
            WriteNow(setUp.err, QStringLiteral("%1: %2\n")
                                    .arg(QString::fromLatin1(kProgramName),
                                         WriteError(QString::fromStdString(failure.what()))));
        return kExitFailed;
    }
}

// The options part of a parser's help: what follows its "Options:" line.
QString OptionsHelp(const QCommandLineParser& parser) {
    // Qt puts its own usage line first, which CommandHelp replaces with the command's synopsis and
    // summary. Without the heading the result is empty, and the help then ends after the summary.
    const QString help = parser.helpText();
    const qsizetype options = help.indexOf(QStringLiteral("Options:"));
    return options < 0 ? QString() : help.mid(options);
}

QString CommandHelp(const Command& command) {
    // This parser parses nothing; it is filled just so that Qt formats the option list. RunCommand
    // accepts --dir as well, but it is not listed here.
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

// What the command line gets wrong in `parser`'s eyes, in the program's own
// words.
QString OptionError(const QCommandLineParser& parser) {
    // Qt gives unknown names without their dashes: "x" becomes "-x" and "colour" becomes
    // "--colour".
    const auto dashed = [](const QString& name) {
        return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    };
    // Unknown options are told before any other error, and just the first of them is named.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) return UnknownOption(dashed(unknown.first()));
    // Qt's own texts name the option as it was typed.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(
        QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    // The patterns match Qt's English wording: "Missing value after '--dir'." captures "--dir". A
    // text that matches neither is passed on as Qt wrote it.
    QString error = parser.errorText();
    if (const auto match = missing.match(error); match.hasMatch())
        return OptionNeedsValue(match.captured(1));
    if (const auto match = unexpected.match(error); match.hasMatch())
        return OptionTakesNoValue(match.captured(1));
    return error;
}

int Usage(const CliSetUp& setUp, const QString& message, const QString& usage,
          const QString& command) {
    // The message may quote what was typed, so it goes through Visible; `usage` holds line breaks
    // of its own and must not.
    WriteNow(setUp.err,
             QStringLiteral("%1: %2\n").arg(QString::fromLatin1(kProgramName), Visible(message)) +
                 usage + TryHelp(command));
    return kExitUsage;
}

// The program's own options, before the command; returns --version.
QCommandLineOption DefineProgramOptions(QCommandLineParser& parser) {
    // "-dir X" is read as "--dir X", not as the three short options d, i and r.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Parsing of options stops at the command's name. In "--dir M archive --mbox F" the last two
    // stay positional and reach RunCommand; otherwise --mbox would be an unknown option here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("The version."));
    parser.addOption(DirOption());
    parser.addOption(HelpOption());
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command."));
    return version;
}

void TellOutputFailure(CommandContext& context, const OutputFailure& failure) {
    // A closed pipe means that the reader has stopped reading, so there is nobody to tell; the
    // exit status still shows the failure.
    if (!failure.ClosedPipe()) context.Fail(WriteError(QString::fromStdString(failure.what())));
}

// Writes what a command left on standard output; false when that failed
// (told, but for a closed pipe).
bool FinishOutput(CommandContext& context) {
    try {
        context.Out().Flush();
        return true;
    } catch (const OutputFailure& failure) {
        TellOutputFailure(context, failure);
        return false;
    }
}

int RunCommand(const Command& command, const QStringList& arguments, const CliSetUp& setUp,
               std::optional<QString> mailDirectory) {
    const QString usage = CommandUsage(command.Name(), command.Synopsis());
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(DirOption());
    parser.addOption(HelpOption());
    command.Define(parser);
    // Qt skips the first argument as the program's name, so `arguments` must start with a
    // stand-alone title, which RunCli puts there.
    if (!parser.parse(arguments)) return Usage(setUp, OptionError(parser), usage, command.Name());
    if (parser.isSet(QStringLiteral("help"))) return WriteOut(setUp, CommandHelp(command));
    // A --dir after the command wins over one given before it.
    if (parser.isSet(DirOptionName())) mailDirectory = parser.value(DirOptionName());
    CommandContext context(setUp, mailDirectory);
    try {
        const int status = command.Run(context, parser);
        if (!FinishOutput(context)) return kExitFailed;
        // A status other than kExitOk from the command stands; otherwise the context decides,
        // since a command may report failures through it and still run to its end.
        return status == kExitOk ? context.Status() : status;
    } catch (const OutputFailure& failure) {
        TellOutputFailure(context, failure);
        return kExitFailed;
    } catch (const UsageError& error) {
        // What the command wrote before the error goes out first. When even that fails, the output
        // failure decides the status instead of the usage error.
        if (!FinishOutput(context)) return kExitFailed;
        return Usage(setUp, QString::fromStdString(error.what()), usage, command.Name());
    } catch (const CommandFailure& error) {
        // The result can be ignored: the status is kExitFailed either way.
        FinishOutput(context);
        context.Fail(QString::fromStdString(error.what()));
        return kExitFailed;
    }
}

}  // namespace

// --- Arguments and what goes to a terminal ---------------------------------------

namespace {

// A byte that is not part of valid UTF-8 is kept as this plus the byte, a lone low surrogate: 0xFF
// becomes 0xDCFF. Valid text cannot hold one, so ArgumentBytes can tell the two apart.
constexpr char16_t kEscapedByte = 0xDC00;

// The length of the valid UTF-8 sequence at the start of `bytes`, and its
// code point; 0 when there is none.
std::size_t Utf8Sequence(std::string_view bytes, char32_t& codePoint) {
    // `bytes` must not be empty, as its first byte is read at once; ArgumentText's loop sees to
    // that.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // `least` is the smallest code point that needs this length. E0 80 AF would decode to
        // 0x2F, below 0x800, and is refused as overlong. The leads C0 and C1 could give nothing
        // but overlong forms, so the range starts at C2.
        length = 2, codePoint = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, and its bytes must not be read.
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: C3 A9 starts with 0x03, and (0x03 << 6) | 0x29 gives
        // 0xE9.
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    // Refusing surrogates keeps the escapes unambiguous: ED B2 80 would decode to 0xDC80, the very
    // mark of an escaped byte 0x80. Its three bytes are escaped one by one instead.
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < least || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

QString ArgumentText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = Utf8Sequence(bytes, codePoint);
        // Just one byte is escaped before decoding is tried again, so valid text right after a bad
        // byte is still read as text.
        if (length == 0) {
            text +=
                QChar(static_cast<char16_t>(kEscapedByte + static_cast<unsigned char>(bytes[0])));
            bytes.remove_prefix(1);
            continue;
        }
        text += QString::fromUcs4(&codePoint, 1);
        bytes.remove_prefix(length);
    }
    return text;
}

std::string ArgumentBytes(const QString& argument) {
    std::string bytes;
    qsizetype done = 0;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const char16_t c = argument.at(i).unicode();
        // The second half of a real pair can lie in the escape range: U+10080 is D800 DC80 in
        // UTF-16. Its DC80 belongs to the character and must not become the byte 0x80.
        const bool pairEnd = i > 0 && argument.at(i - 1).isHighSurrogate();
        if (c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF && !pairEnd) {
            // The text since the last escape is converted in one go, which keeps surrogate pairs
            // whole.
            bytes += argument.mid(done, i - done).toStdString();
            bytes += static_cast<char>(c - kEscapedByte);
            done = i + 1;
        }
    }
    return bytes + argument.mid(done).toStdString();
}

QString ShownArgument(const QString& argument) { return PathFromBytes(ArgumentBytes(argument)); }

// Replaces each character that has a caret form by '^' and its letter, so that text from arguments
// or files cannot steer the terminal it is shown on.
QString Visible(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (ShownInCaretNotation(c.unicode())) {
            shown += u'^';
            shown += QChar(CaretLetter(c.unicode()));
        } else {
            shown += c;
        }
    }
    return shown;
}

// --- Output -------------------------------------------------------------------

void WriteThrough(QIODevice& device, QByteArrayView bytes) {
    // A short write counts as a failure, as the rest would be lost.
    const bool written = device.write(bytes.data(), bytes.size()) == bytes.size();
    auto* file = qobject_cast<QFileDevice*>(&device);
    // A file device may hold the bytes in its own buffer, so an error such as a full disk may
    // first show at the flush.
    if (written && (file == nullptr || file->flush())) return;
    const QString reason = device.errorString();
    // The C library's words for a closed pipe, as the file device reports
    // the system's error.
    throw OutputFailure(reason,
                        reason == QString::fromStdString(std::generic_category().message(EPIPE)));
}

Output::~Output() {
    try {
        // An exception that left the destructor would end the program through std::terminate.
        Flush();
    } catch (const OutputFailure&) {
        // Told where the command ended, if it got that far.
    }
}

void Output::Write(QByteArrayView bytes) {
    // After a failure further output is dropped silently, so a command need not check each write.
    if (failed_) return;
    buffer_.append(bytes);
    if (buffer_.size() >= kOutputChunk) Flush();
}

void Output::Flush() {
    if (failed_ || buffer_.isEmpty()) return;
    // The buffer is emptied before the write: after a failure the same bytes, of which some may
    // have gone out, are not sent again.
    const QByteArray bytes = std::exchange(buffer_, QByteArray());
    try {
        WriteThrough(device_, QByteArrayView(bytes));
    } catch (const OutputFailure&) {
        // Set before the exception goes on, which makes later calls of Write and Flush do nothing,
        // the destructor's included. A failure is thus thrown once.
        failed_ = true;
        throw;
    }
}

// --- The context ----------------------------------------------------------------

CommandContext::CommandContext(const CliSetUp& setUp, std::optional<QString> mailDirectory)
    : setUp_(setUp), mailDirectory_(std::move(mailDirectory)), out_(setUp.out) {}

void CommandContext::Fail(const QString& message) {
    // Recorded without throwing, so that a command can report one letter and go on with the next.
    failed_ = true;
    try {
        // Output written earlier must appear before the message where both go to the same
        // terminal.
        out_.Flush();
    } catch (const OutputFailure&) {
        // The output's own failure is told at the command's end.
    }
    WriteNow(setUp_.err,
             QStringLiteral("%1: %2\n").arg(QString::fromLatin1(kProgramName), Visible(message)));
}

void CommandContext::FailLetter(const std::string& fileName, const QString& reason) {
    Fail(QStringLiteral("%1: %2").arg(PathFromBytes(fileName), reason));
}

void CommandContext::Ask(const QString& text) {
    // Unlike in Fail, a failure here leaves the method: no question is asked once the output is
    // broken, and RunCommand ends the command.
    out_.Flush();
    WriteNow(setUp_.err, Visible(text));
}

std::optional<QString> CommandContext::ReadAnswer() {
    QByteArray line;
    char c = 0;
    // Tells an empty line, which is an answer (an empty string), from the end of input, which is
    // none. A last line without a line feed still counts as an answer.
    bool any = false;
    while (setUp_.in.getChar(&c)) {
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (!any) {
        // The end of input typed at a question (Ctrl-D) echoes nothing: the
        // question's line is ended here.
        if (setUp_.inputIsTerminal) WriteNow(setUp_.err, QStringLiteral("\n"));
        return std::nullopt;
    }
    // Trimming also drops the carriage return of a CR LF line end.
    return QString::fromUtf8(line).trimmed();
}

std::string CommandContext::UserPath(const QString& path) const {
    // The typed bytes are restored first, so a file name that is not valid UTF-8 still reaches its
    // file.
    std::string bytes = ArgumentBytes(path);
    if (QDir::isAbsolutePath(path)) return bytes;
    // Relative paths count from the start directory in the set-up, whatever the process's current
    // directory is.
    return JoinPath(setUp_.startDirectory, bytes);
}

// --- The program ------------------------------------------------------------------

std::vector<std::unique_ptr<Command>> AllCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    // This order is also the order of the commands in the program's help.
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
    // Looks at the arguments without running anything: "--dir M print 3" gives true, "help print"
    // gives false. value(0) yields an empty string when no command is given, where first() would
    // need an element.
    return parser.parse(arguments) && !parser.isSet(QStringLiteral("help")) &&
           parser.positionalArguments().value(0) == u"print";
}

int RunCli(const QStringList& arguments, const CliSetUp& setUp) {
    const auto commands = AllCommands();
    QCommandLineParser parser;
    const QCommandLineOption version = DefineProgramOptions(parser);
    if (!parser.parse(arguments)) return Usage(setUp, OptionError(parser), ProgramUsage(), {});
    if (parser.isSet(version)) {
        return WriteOut(setUp, QStringLiteral("%1 %2\n").arg(QString::fromLatin1(kProgramName),
                                                             QStringLiteral(KORVEL_VERSION)));
    }
    QStringList rest = parser.positionalArguments();
    // "help" alone is answered here, so that further down "help" is known to be followed by a name
    // and rest.at(1) exists.
    if (parser.isSet(QStringLiteral("help")) ||
        (!rest.isEmpty() && rest.first() == u"help" && rest.size() == 1))
        return WriteOut(setUp, ProgramHelp(CommandLines(commands)));
    if (rest.isEmpty()) return Usage(setUp, NoCommand(), ProgramUsage(), {});
    // Left unset without the option, which keeps "no --dir" apart from a --dir with an empty
    // value.
    std::optional<QString> mailDirectory;
    if (parser.isSet(DirOptionName())) mailDirectory = parser.value(DirOptionName());

    const bool help = rest.first() == u"help";
    const QString name = help ? rest.at(1) : rest.first();
    if (help && name == u"help") return WriteOut(setUp, HelpHelp());
    for (const auto& command : commands) {
        if (command->Name() != name) continue;
        if (help) return WriteOut(setUp, CommandHelp(*command));
        // RunCommand's parser skips this element as the program's name; the command's own
        // arguments start right after it.
        rest.first() = QStringLiteral("%1 %2").arg(QString::fromLatin1(kProgramName), name);
        return RunCommand(*command, rest, setUp, mailDirectory);
    }
    // Reached for "help NAME" with an unknown name too; the message then names NAME, not "help".
    return Usage(setUp, UnknownCommand(name), ProgramUsage(), {});
}

}  // namespace korvel
