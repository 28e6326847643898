#include "cli/system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "mailstore/file_system.h"
#include "mailstore/interrupt_undo.h"
#include "mailstore/wide_text_windows.h"

namespace korvel {

namespace {

// How many bytes at the start of the UTF-8 `bytes` are whole characters:
// all but a sequence cut at the end.
qsizetype WholeCharacters(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    qsizetype lead = size;  // one past the last character's first byte
    while (lead > 0 && size - lead < 3 &&
           (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0) return size;  // no UTF-8: as it stands
    const auto byte = static_cast<unsigned char>(bytes[lead - 1]);
    const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > size - (lead - 1) ? lead - 1 : size;
}

// Writes on a console as text: each write's whole characters, as UTF-16, in
// calls of the console's wide-character write (which takes what it is given
// as whole characters, whatever the console's code page); a character cut at
// the end of one write waits for the next.
class ConsoleDevice final : public QIODevice {
public:
    explicit ConsoleDevice(HANDLE console) : console_(console) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        pending_.append(data, size);
        const qsizetype whole = WholeCharacters(pending_);
        const std::wstring text = QString::fromUtf8(pending_.left(whole)).toStdWString();
        pending_.remove(0, whole);
        constexpr DWORD kMostAtOnce = 16 * 1024;
        for (std::size_t done = 0; done < text.size();) {
            DWORD written = 0;
            const auto part =
                static_cast<DWORD>(std::min<std::size_t>(text.size() - done, kMostAtOnce));
            if (!::WriteConsoleW(console_, text.data() + done, part, &written, nullptr) ||
                written == 0) {
                setErrorString(qt_error_string(static_cast<int>(::GetLastError())));
                return -1;
            }
            done += written;
        }
        return size;
    }

private:
    HANDLE console_;
    QByteArray pending_;
};

}  // namespace

void PrepareDrawing() {}

std::unique_ptr<QIODevice> OpenStandardStream(StandardStream stream) {
    const bool output = stream == StandardStream::Output;
    const HANDLE handle = ::GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode))
        return std::make_unique<ConsoleDevice>(handle);
    auto file = std::make_unique<QFile>();
    if (output)
        file->open(stdout, QIODevice::WriteOnly);
    else
        file->open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return file;
}

void PrepareConsole() {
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

QStringList ProgramArguments(const std::vector<std::string>&) {
    return QCoreApplication::arguments();
}

namespace {

BOOL WINAPI UndoAndStop(DWORD) {
    UndoInterruptedWrites();
    return FALSE;  // the next handler, the system's own, ends the program
}

}  // namespace

void UndoWritesOnInterrupt() { ::SetConsoleCtrlHandler(&UndoAndStop, TRUE); }

bool StandardInputIsTerminal() { return ::_isatty(::_fileno(stdin)) != 0; }

int StandardOutputColumns() {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(out, &mode)) return 0;
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        const long value = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && value > 0 && value < 100000)
            return static_cast<int>(value);
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(out, &info) && info.srWindow.Right > info.srWindow.Left)
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

std::string MenuSettingsDirectory() {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        folder = JoinPath(Utf8FromWide(path), "Korvel");
    ::CoTaskMemFree(path);
    return folder;
}

EntryKind KindOfEntry(const DirectoryHandle& directory, const std::string& name) {
    const std::optional<std::wstring> path = WideFromUtf8(JoinPath(directory.Path(), name));
    if (!path) return EntryKind::Missing;
    const DWORD attributes = ::GetFileAttributesW(path->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Directory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EntryKind::ReadOnlyFile : EntryKind::File;
}

// Windows tells no more than that access was denied; the folder's access
// list is not read again here.
std::string WhyFolderUnwritable(const DirectoryHandle&) { return std::string(); }

char MaildirInfoSeparator() { return ';'; }

}  // namespace korvel
