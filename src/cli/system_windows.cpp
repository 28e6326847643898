#include "cli/system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cstdio>

#include "mailstore/file_system.h"
#include "mailstore/interrupt_undo.h"
#include "mailstore/wide_text_windows.h"

namespace korvel {

void PrepareDrawing() {}

void PrepareConsole() {
    // Windows' console shows the bytes it is sent in its own code page
    // unless told they are UTF-8. Output that goes to a file or a pipe is
    // UTF-8 whatever the console's code page.
    ::SetConsoleOutputCP(CP_UTF8);
    // Lines end with LF as on every other system: the C library would make
    // each CR LF, also in the tab-separated and JSON output a script reads.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

std::string ProgramDirectory() {
    std::wstring path(32768, L'\0');
    const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0 || size >= path.size()) return std::string();
    path.resize(size);
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : Utf8FromWide(path.substr(0, slash));
}

std::string ModuleFileName(const std::string& name) { return name + ".dll"; }

namespace {

BOOL WINAPI UndoAndStop(DWORD) {
    UndoInterruptedWrites();
    return FALSE;  // the next handler, the system's own, ends the program
}

}  // namespace

void UndoWritesOnInterrupt() { ::SetConsoleCtrlHandler(&UndoAndStop, TRUE); }

bool StandardInputIsTerminal() { return ::_isatty(::_fileno(stdin)) != 0; }

std::string MenuSettingsDirectory() {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        folder = JoinPath(Utf8FromWide(path), "Korvel");
    ::CoTaskMemFree(path);
    return folder;
}

char MaildirInfoSeparator() { return ';'; }

}  // namespace korvel
