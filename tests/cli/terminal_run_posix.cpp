/*
 * Starts a program in a child process on a new pseudo-terminal and collects what it writes there.
 * The arguments and environment are laid out as C arrays before the fork, so the child only has to
 * change directory and exec. The parent then alternates poll and read, types the reply once the
 * prompt has shown up, and finally reaps the child for its exit status.
 */
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_run.h"

namespace korvel::test {

QByteArray EndOfInput() { return QByteArray("\x04"); }

TerminalRun RunOnTerminal(const QString& program, const QStringList& arguments,
                          const QString& directory, int columns, const QString& columnsVariable,
                          const QString& prompt, const QByteArray& typed) {
    std::vector<std::string> words{program.toStdString()};
    words.reserve(static_cast<std::size_t>(arguments.size()) + 1);
    for (const QString& argument : arguments) words.push_back(argument.toStdString());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // The pointers are taken only once words is complete, since a later push_back could move the
    // strings.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string place = directory.toStdString();
    // The child's environment, made before the fork: the child of a
    // program with threads may only make async-signal-safe calls.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // An inherited COLUMNS would otherwise reach the child even when columnsVariable is empty.
        if (std::string_view(*variable).starts_with("COLUMNS=")) continue;
        variables.emplace_back(*variable);
    }
    if (!columnsVariable.isEmpty()) variables.push_back("COLUMNS=" + columnsVariable.toStdString());
    std::vector<char*> environment;
    environment.reserve(variables.size() + 1);
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);

    winsize size{};
    size.ws_row = 30;
    size.ws_col = static_cast<unsigned short>(columns);
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
    TerminalRun run;
    if (child < 0) return run;
    if (child == 0) {
        if (::chdir(place.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), environment.data());
        ::_exit(127);
    }
    QByteArray received;
    bool typedYet = prompt.isEmpty();
    for (;;) {
        pollfd wait{terminal, POLLIN, 0};
        // Thirty seconds without output also end the loop.
        if (::poll(&wait, 1, 30000) <= 0) break;
        char buffer[4096];
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the program has ended
        received.append(buffer, got);
        // All of received is searched, as a prompt may arrive split over two reads.
        if (!typedYet && QString::fromUtf8(received).contains(prompt)) {
            typedYet = true;
            if (::write(terminal, typed.constData(), static_cast<std::size_t>(typed.size())) < 0)
                break;
        }
    }
    ::close(terminal);
    int status = 0;
    // A child ended by a signal leaves run.status at -1.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    // By default the terminal turns each LF written into CR LF.
    run.screen = QString::fromUtf8(received.replace("\r\n", "\n"));
    return run;
}

}  // namespace korvel::test
