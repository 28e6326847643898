// The header reader's rows that need POSIX: names that are not UTF-8, and
// entries that are FIFOs, dangling links or unreadable for an ordinary user.

#include <QTest>

#include "summary_rows.h"
#include "support/fixture_posix.h"

namespace korvel::test {

// Adds the POSIX rows to tables whose columns the calling _data functions have already set up. A
// byte that belongs to no valid UTF-8 sequence counts as one character, so the number is four
// bytes long in each name row here: E2 82 counts as two and leaves room for "ab".
void AddPlatformNameRows() {
    QTest::newRow("not UTF-8") << B("\xe9\xff\x01x.msg") << B("\xe9\xff\x01x");
    QTest::newRow("sequence cut short") << B("\xe2\x82"
                                             "abc.msg")
                                        << B("\xe2\x82"
                                             "ab");
    QTest::newRow("overlong form") << B("\xc0\xaf"
                                        "12.msg")
                                   << B("\xc0\xaf"
                                        "12");
    QTest::newRow("surrogate") << B("\xed\xa0\x80"
                                    "1.msg")
                               << B("\xed\xa0\x80"
                                    "1");
}

void AddPlatformFailureRows() {
    // QTemporaryDir gives its directory to the owner alone, so without the chmod the ordinary user
    // would already fail at the directory, not at the file.
    const DropRights ordinaryUser = [](const std::string& directory) {
        return ::chmod(directory.c_str(), 0755) == 0 && ActAsOrdinaryUser();
    };
    // A blocking open of a FIFO for reading waits for a writer, so the error has to come without
    // that wait.
    QTest::newRow("fifo") << MakeEntry(MakeFifo) << DropRights() << 5 << "File access denied";
    QTest::newRow("dangling symlink")
        << LinkTo("nowhere.msg") << DropRights() << 2 << "File not found";
    QTest::newRow("unreadable") << Unreadable("From: Ilse\r\n") << ordinaryUser << 5
                                << "File access denied";
}

}  // namespace korvel::test
