#include "cli/system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "cli/command.h"
#include "mailstore/file_system.h"
#include "mailstore/interrupt_undo.h"

namespace korvel {

void PrepareConsole() {}

std::unique_ptr<QIODevice> OpenStandardStream(StandardStream stream) {
    auto file = std::make_unique<QFile>();
    if (stream == StandardStream::Output)
        file->open(stdout, QIODevice::WriteOnly);
    else
        file->open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return file;
}

// Qt's offscreen platform: fonts through fontconfig as on the desktop, and
// no display wanted (a terminal over ssh has none); unless the user chose a
// platform of their own. Called before any thread of the program starts.
void PrepareDrawing() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // NOLINT(concurrency-mt-unsafe)
}

std::string ProgramDirectory() {
    // Linux names the running program's file here, links resolved.
    std::string path(4096, '\0');
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= path.size()) return std::string();
    path.resize(static_cast<std::size_t>(size));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string ModuleFileName(const std::string& name) { return name + ".so"; }

QStringList ProgramArguments(const std::vector<std::string>& bytes) {
    QStringList arguments;
    for (const std::string& argument : bytes) arguments << ArgumentText(argument);
    return arguments;
}

namespace {

extern "C" void UndoAndStop(int signal) {
    UndoInterruptedWrites();
    // The handler was reset to the default and the signal is not blocked
    // in here: it ends the program as it would have without the handler.
    ::raise(signal);
}

}  // namespace

void UndoWritesOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = &UndoAndStop;
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // A signal the program was started to ignore stays ignored.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

int StandardOutputColumns() {
    if (::isatty(STDOUT_FILENO) != 1) return 0;
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        const long value = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && value > 0 && value < 100000)
            return static_cast<int>(value);
    }
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

std::string MenuSettingsDirectory() {
    // Only an absolute XDG_CONFIG_HOME counts, as the menu's launcher has it.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return JoinPath(config, "korvel");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return JoinPath(JoinPath(home, ".config"), "korvel");
    return std::string();
}

EntryKind KindOfEntry(const DirectoryHandle& directory, const std::string& name) {
    struct stat status {};
    if (::fstatat(static_cast<int>(directory.NativeHandle()), name.c_str(), &status, 0) != 0)
        return EntryKind::Missing;
    if (S_ISDIR(status.st_mode)) return EntryKind::Directory;
    if (!S_ISREG(status.st_mode)) return EntryKind::Other;
    // Read-only: no write permission for anybody, as the file layer keeps it.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EntryKind::ReadOnlyFile
                                                                 : EntryKind::File;
}

std::string WhyFolderUnwritable(const DirectoryHandle& directory) {
    if (::faccessat(static_cast<int>(directory.NativeHandle()), ".", W_OK, AT_EACCESS) == 0)
        return std::string();
    return std::generic_category().message(errno);
}

char MaildirInfoSeparator() { return ':'; }

}  // namespace korvel
