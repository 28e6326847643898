// The PDF's name that Print to file asks for on Windows, through the real
// save dialog: answered by a thread of the test as a user would answer it.
// It offers the file printed into last, hands back the name chosen, and
// leaves no trace: no key of Qt's file dialog in the registry, the current
// folder (where KORVEL.INI is kept) as it was.

#include <windows.h>
// commdlg.h and dlgs.h need windows.h first.
#include <commdlg.h>
#include <dlgs.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "ui/print_dialog.h"
#include "ui/texts.h"

using namespace korvel;

namespace {

constexpr wchar_t kFileDialogKey[] = L"Software\\QtProject\\OrganizationDefaults\\FileDialog";

// What the user does in the dialog, given its window and the name to type.
using Answer = std::function<void(HWND dialog, const QString& name)>;

// The dialog's box for the file name: a combo box with an edit, or an edit.
HWND NameBox(HWND dialog) {
    HWND box = GetDlgItem(dialog, cmb13);
    return box ? box : GetDlgItem(dialog, edt1);
}

std::wstring TextOf(HWND window) {
    std::wstring text(32768, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

void TypeAndSave(HWND dialog, const QString& name) {
    SetWindowTextW(NameBox(dialog), reinterpret_cast<const wchar_t*>(name.utf16()));
    Press(dialog, IDOK);
}

void Cancel(HWND dialog, const QString&) { Press(dialog, IDCANCEL); }

bool KeyExists(const wchar_t* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

}  // namespace

Q_DECLARE_METATYPE(Answer)

class TestPdfFileDialog : public QObject {
    Q_OBJECT

private slots:
    void asksWithoutKeepingState_data();
    void asksWithoutKeepingState();
};

void TestPdfFileDialog::asksWithoutKeepingState_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("named");  // the name typed is handed back
    QTest::newRow("a name typed") << Answer(TypeAndSave) << true;
    QTest::newRow("cancelled") << Answer(Cancel) << false;
}

void TestPdfFileDialog::asksWithoutKeepingState() {
    QFETCH(Answer, answer);
    QFETCH(bool, named);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString offered = QDir::toNativeSeparators(folder.filePath("last.pdf"));
    const QString typed = QDir::toNativeSeparators(folder.filePath("chosen.pdf"));
    // What an earlier run of Qt's file dialog in this prefix left goes
    // first, so that the key seen afterwards is this dialog's.
    RegDeleteTreeW(HKEY_CURRENT_USER, kFileDialogKey);
    const QString startFolder = QDir::currentPath();

    const std::wstring title = QString::fromLatin1(kPrintToFileTitle).toStdWString();
    std::wstring shownName;
    bool found = false;
    std::atomic<bool> returned{false};
    std::thread user([&] {
        // Until the dialog is shown, or the call returned without it.
        while (!returned) {
            HWND dialog = FindWindowW(L"#32770", title.c_str());
            if (dialog && IsWindowVisible(dialog) && NameBox(dialog)) {
                found = true;
                shownName = TextOf(NameBox(dialog));
                answer(dialog, typed);
                return;
            }
            Sleep(50);
        }
    });
    QString answered;
    bool failed = false;
    try {
        answered = AskForOutputFile(nullptr, offered);
    } catch (const std::exception&) {
        failed = true;
    }
    returned = true;
    user.join();
    QVERIFY2(!failed, "the dialog could not be shown");

    QVERIFY(found);
    // The name offered is the last file's; Windows' dialog may show it
    // without its folder, which it opens in.
    QVERIFY2(offered.endsWith(QString::fromStdWString(shownName)) && !shownName.empty(),
             qPrintable(QString::fromStdWString(shownName)));
    QCOMPARE(answered, named ? typed : QString());
    QVERIFY(!KeyExists(kFileDialogKey));
    QCOMPARE(QDir::currentPath(), startFolder);
}

QTEST_MAIN(TestPdfFileDialog)
#include "tst_pdf_file_dialog_windows.moc"
