#include "cli/system.h"

#include <unistd.h>

#include <cstdlib>

#include "mailstore/file_system.h"

namespace korvel {

void PrepareConsole() {}

// Qt's offscreen platform: fonts through fontconfig as on the desktop, and
// no display wanted (a terminal over ssh has none).
void PrepareDrawing() { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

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
