#include "cli/system.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "mailstore/file_system.h"
#include "mailstore/interrupt_undo.h"

namespace korvel {

void PrepareConsole() {}

// Qt's offscreen platform: fonts through fontconfig as on the desktop, and
// no display wanted (a terminal over ssh has none).
void PrepareDrawing() { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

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

std::string MenuSettingsDirectory() {
    // Only an absolute XDG_CONFIG_HOME counts, as the menu's launcher has it.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return JoinPath(config, "korvel");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return JoinPath(JoinPath(home, ".config"), "korvel");
    return std::string();
}

char MaildirInfoSeparator() { return ':'; }

}  // namespace korvel
