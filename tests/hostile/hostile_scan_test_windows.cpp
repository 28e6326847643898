// The scan against hostile mail directories, the cases that only Windows
// has: a message another program holds open without sharing it, and hidden,
// read-only and UTF-8 named messages, which are listed and read like any
// other.

#include <QtTest>

#include "hostile_scan_test.h"
#include "mailstore/errors.h"
#include "support/fixture_windows.h"
#include "support/mail_fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace korvel::test {

void AddPlatformSpecialEntryRows() {
    QTest::newRow("held open without sharing")
        << HeldWithoutSharing(Message("Held", "Open")) << std::string("I/O error 32");
}

void AddPlatformOddMessageRows() {
    const std::string date = "Dec 14, 2026 05:12";
    const auto with = [](MakeEntry make) {
        return WriteMessage([make](const MailFixture& mail, const std::string& name) {
            if (!make(mail.PathOf(name))) throw std::runtime_error("cannot make " + name);
        });
    };
    QTest::newRow("hidden message")
        << std::string("0001.msg") << with(HiddenFile(Message("Hidden", "Text")))
        << std::string("Hidden") << std::string("Text") << date;
    QTest::newRow("read-only message")
        << std::string("0001.msg") << with(ReadOnlyFile(Message("Kept", "Text")))
        << std::string("Kept") << std::string("Text") << date;
    QTest::newRow("UTF-8 name") << std::string("0042\xc3\xa9t\xc3\xa9.MSG")
                                << Writes(Message("Normal", "Text")) << std::string("Normal")
                                << std::string("Text") << date;
}

std::function<bool()> WatchForBlockedReader(const std::string&) {
    // Nothing here blocks a reader on opening.
    return [] { return false; };
}

}  // namespace korvel::test

class HostileScanTestWindows : public HostileScanTest {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(HostileScanTestWindows)
#include "hostile_scan_test_windows.moc"
