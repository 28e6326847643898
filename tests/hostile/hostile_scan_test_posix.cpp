// The scan against hostile mail directories, the cases that need POSIX:
// links, FIFOs, sockets and devices under message names, names that are not
// UTF-8, and entries that change between the listing and the read (through
// the seam in front of readdir(3)) or lose their permissions, read while
// thousands of others are.

#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostile_scan_test.h"
#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/letter_reader.h"
#include "mailstore/message_scan.h"
#include "mailstore/message_summary.h"
#include "support/disk_snapshot.h"
#include "support/entry_hook.h"
#include "support/mail_fixture_posix.h"
#include "support/rows.h"

using namespace korvel;
using namespace korvel::test;

Q_DECLARE_METATYPE(korvel::MessageHeader)

namespace {

// Enough messages that the scan reads them with several threads.
constexpr int kManyMessages = 2000;

// Takes the listed-entry hook away before a scan's second pass.
void WithoutHook() { SetListedEntryHook(nullptr); }

// A way to spoil a message entry, and the error a scan meets there.
struct Spoil {
    // Done to the entry `name` at `path` before the scan; none: nothing.
    std::function<bool(const std::string& path, const std::string& name)> before;
    bool vanishes = false;  // removed once the listing has named it
    bool byRights = false;  // unreadable by an ordinary user's rights only
    std::string error;

    static Spoil Vanishes() { return {nullptr, true, false, "File not found"}; }
    static Spoil Directory() {
        return {[](const std::string& path, const std::string&) {
                    return ::unlink(path.c_str()) == 0 && ::mkdir(path.c_str(), 0755) == 0;
                },
                false, false, "File access denied"};
    }
    static Spoil LinkLoop() {
        return {[](const std::string& path, const std::string& name) {
                    return ::unlink(path.c_str()) == 0 &&
                           ::symlink(name.c_str(), path.c_str()) == 0;
                },
                false, false, "I/O error 1921"};
    }
    static Spoil Unreadable() {
        return {[](const std::string& path, const std::string&) {
                    return ::chmod(path.c_str(), 0) == 0;
                },
                false, true, "File access denied"};
    }
};

}  // namespace

Q_DECLARE_METATYPE(Spoil)

namespace korvel::test {

void AddPlatformSpecialEntryRows() {
    QTest::newRow("dangling symlink") << LinkTo("nowhere.txt") << std::string("File not found");
    QTest::newRow("symlink loop") << LinkLoopThrough("loop.txt") << std::string("I/O error 1921");
    QTest::newRow("symlink to a directory") << LinkTo(".") << std::string("File access denied");
    QTest::newRow("symlink to /dev/zero")
        << LinkTo("/dev/zero") << std::string("File access denied");
    QTest::newRow("FIFO") << MakeEntry(MakeFifo) << std::string("File access denied");
    QTest::newRow("socket") << MakeEntry(MakeSocketFile) << std::string("File access denied");
}

void AddPlatformOddMessageRows() {
    const std::string date = "Dec 14, 2026 05:12";
    const WriteMessage normal = Writes(Message("Normal", "Text"));
    QTest::newRow("name of invalid UTF-8") << std::string("\xff\xfe\xfd\xfc.msg") << normal
                                           << std::string("Normal") << std::string("Text") << date;
    QTest::newRow("Latin-1 name") << std::string("\xe9t\xe9.MSG") << normal << std::string("Normal")
                                  << std::string("Text") << date;
    QTest::newRow("cut UTF-8 sequence") << std::string("ab\xc3.msg") << normal
                                        << std::string("Normal") << std::string("Text") << date;
    QTest::newRow("longest name, not UTF-8")
        << std::string(251, '\x80') + ".msg" << normal << std::string("Normal")
        << std::string("Text") << date;
}

std::function<bool()> WatchForBlockedReader(const std::string& path) {
    auto watchdog = std::make_shared<FifoWatchdog>(path);
    return [watchdog] { return watchdog->Stop(); };
}

}  // namespace korvel::test

class HostileScanTestPosix : public HostileScanTest {
    Q_OBJECT

private slots:
    void cleanup() {
        SetListedEntryHook(nullptr);
        ActAsSelf();
    }

    // A message that vanishes after the listing named it and before the scan
    // reads it: "File not found", the rows before it stay.
    void deletedAfterListing() {
        MailFixture mail;
        QVERIFY(mail.IsValid());
        WriteNumberedMessages(mail, kGoodMessages);
        mail.Write(kBadName, Message("Gone", "Soon"));
        const auto listed = ListedMessageNames(mail.Path());
        DiskSnapshot expected = TakeSnapshot(mail.Path());
        expected.erase(kBadName);

        bool removed = false;
        SetListedEntryHook([&](const std::string& name) {
            if (name == kBadName) removed = ::unlink(mail.PathOf(kBadName).c_str()) == 0;
        });
        const ScanResult result = Scan(mail.Path(), WithoutHook);
        SetListedEntryHook(nullptr);
        QVERIFY(removed);
        CheckStoppedAt(mail, listed, result, "File not found");
        QCOMPARE(DescribeDifferences(expected, TakeSnapshot(mail.Path())), std::string());
    }

    // A message replaced by a link to an endless device after the listing
    // named it as a file: refused, never read.
    void replacedByLinkAfterListing() {
        MailFixture mail;
        QVERIFY(mail.IsValid());
        WriteNumberedMessages(mail, kGoodMessages);
        mail.Write(kBadName, Message("Swapped", "Out"));
        const auto listed = ListedMessageNames(mail.Path());

        bool replaced = false;
        SetListedEntryHook([&](const std::string& name) {
            if (name != kBadName) return;
            const std::string path = mail.PathOf(kBadName);
            replaced = ::unlink(path.c_str()) == 0 && ::symlink("/dev/zero", path.c_str()) == 0;
        });
        const ScanResult result = Scan(mail.Path(), WithoutHook);
        SetListedEntryHook(nullptr);
        QVERIFY(replaced);
        CheckStoppedAt(mail, listed, result, "File access denied");
    }

    // A message whose read permission goes away after the listing named it:
    // "File access denied", the rows before it stay.
    void unreadableAfterListing() {
        MailFixture mail;
        QVERIFY(mail.IsValid());
        QVERIFY(::chmod(mail.Path().c_str(), 0755) == 0);
        WriteNumberedMessages(mail, kGoodMessages);
        mail.Write(kBadName, Message("Locked", "Away"));
        const auto listed = ListedMessageNames(mail.Path());
        DiskSnapshot expected = TakeSnapshot(mail.Path());
        expected[kBadName].mode &= ~07777u;

        if (!ActAsOrdinaryUser())
            QSKIP("running as root without the right to drop file access rights");
        bool locked = false;
        SetListedEntryHook([&](const std::string& name) {
            if (name != kBadName) return;
            ActAsSelf();  // the owner takes the permission away
            locked = ::chmod(mail.PathOf(kBadName).c_str(), 0) == 0;
            QVERIFY(ActAsOrdinaryUser());
        });
        const ScanResult result = Scan(mail.Path(), WithoutHook);
        SetListedEntryHook(nullptr);
        ActAsSelf();
        QVERIFY(locked);
        CheckStoppedAt(mail, listed, result, "File access denied");
        QCOMPARE(DescribeDifferences(expected, TakeSnapshot(mail.Path())), std::string());
    }

    // Entries that change after the listing named them while many other
    // entries are read at once: the change is made when the entry is
    // listed, late in the listing, which is after the listing reported it
    // and before any reader can take it (the scan lists everything first).
    // The result is what reading one entry after the other gives.
    void changedWhileManyAreRead_data() {
        QTest::addColumn<MakeEntry>("replacement");  // what takes the entry's place
        QTest::addColumn<std::string>("error");      // empty: the scan completes
        QTest::addColumn<MessageHeader>("readsAs");  // then: the entry's fields
        const MessageHeader unused;                  // the scan stops there
        QTest::newRow("vanishes") << MakeEntry(MakeNothing) << std::string("File not found")
                                  << unused;
        QTest::newRow("becomes a FIFO: read as empty")
            << MakeEntry(MakeFifo) << std::string() << MessageHeader{"", "", ""};
        QTest::newRow("becomes a link to /dev/zero")
            << LinkTo("/dev/zero") << std::string("File access denied") << unused;
        QTest::newRow("becomes a link to a message: read through it")
            << LinkTo("0001.msg") << std::string()
            << MessageHeader{Sender(1), "Subject 1", "Dec 14, 2026 05:12"};
        QTest::newRow("becomes a directory")
            << MakeEntry(MakeEmptyDirectory) << std::string("File access denied") << unused;
    }
    void changedWhileManyAreRead() {
        QFETCH(MakeEntry, replacement);
        QFETCH(std::string, error);
        QFETCH(MessageHeader, readsAs);
        QVERIFY(PlanReaderThreads(kManyMessages, UsableCores()).start > 1);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        WriteNumberedMessages(mail, kManyMessages);
        const auto listed = ListedMessageNames(mail.Path());
        const std::string& changed = listed.at(listed.size() * 3 / 4);

        bool done = false;
        SetListedEntryHook([&](const std::string& name) {
            if (name != changed) return;
            const std::string path = mail.PathOf(changed);
            done = ::unlink(path.c_str()) == 0 && replacement(path);
        });
        FifoWatchdog watchdog(mail.PathOf(changed));  // should the replacement be a FIFO
        const ScanResult result = Scan(mail.Path(), WithoutHook);
        SetListedEntryHook(nullptr);
        QVERIFY2(!watchdog.Stop(), "the scan blocked on the entry");
        QVERIFY(done);
        if (!error.empty()) {
            CheckStoppedAt(mail, listed, result, error, changed);
            return;
        }
        // Every row, the changed entry's with what it reads as now.
        auto expected = RowsBefore(listed, std::string());
        expected.pop_back();  // no empty row: the scan completed
        for (TMessageSummary& row : expected) {
            if (row.FileName != changed) continue;
            row.From = readsAs.From;
            row.Subject = readsAs.Subject;
            row.Date = readsAs.Date;
        }
        QCOMPARE(result.error, std::string());
        QVERIFY2(result.rows == expected,
                 ("got " + Describe(result.rows) + "\nwant " + Describe(expected)).c_str());
        QCOMPARE(result.pathText, mail.Path());
    }

    // Many entries that cannot be read, the first of them late in the
    // listing, the others after it: some right after it, so that they are
    // read while it is, some far later. Whichever the readers meet first,
    // the scan stops at the first in listing order, with its error and the
    // rows of every entry listed before it. An entry made unreadable by its
    // permissions is so for every reader: they all read with the user's
    // rights, not the program's.
    void manyUnreadableFirstLate_data() {
        QTest::addColumn<Spoil>("first");
        QTest::addColumn<Spoil>("later");
        QTest::newRow("first vanishes, later ones are directories")
            << Spoil::Vanishes() << Spoil::Directory();
        QTest::newRow("first is a directory, later ones vanish")
            << Spoil::Directory() << Spoil::Vanishes();
        QTest::newRow("first is a symlink loop, later ones unreadable")
            << Spoil::LinkLoop() << Spoil::Unreadable();
        QTest::newRow("first unreadable, later ones vanish")
            << Spoil::Unreadable() << Spoil::Vanishes();
    }
    void manyUnreadableFirstLate() {
        QFETCH(Spoil, first);
        QFETCH(Spoil, later);
        QVERIFY(PlanReaderThreads(kManyMessages, UsableCores()).start > 1);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        QVERIFY(::chmod(mail.Path().c_str(), 0755) == 0);
        WriteNumberedMessages(mail, kManyMessages);
        const bool asUser = first.byRights || later.byRights;
        if (asUser && !ActAsOrdinaryUser())
            QSKIP("running as root without the right to drop file access rights");
        ActAsSelf();

        // The entries to spoil: one at 70 % of the listing, the 23 after it
        // (read at the same time as it) and every 13th after those.
        const auto original = ListedMessageNames(mail.Path());
        std::map<std::string, const Spoil*> spoils;
        const std::size_t start = original.size() * 7 / 10;
        for (std::size_t i = start; i < original.size(); i += (i < start + 24 ? 1 : 13))
            spoils[original[i]] = i == start ? &first : &later;
        for (const auto& [name, spoil] : spoils)
            if (spoil->before) QVERIFY(spoil->before(mail.PathOf(name), name));
        // The listing as the scan will see it, and the first spoilt entry in it.
        const auto listed = ListedMessageNames(mail.Path());
        const auto firstBad = std::find_if(listed.begin(), listed.end(),
                                           [&](const std::string& n) { return spoils.count(n); });
        QVERIFY(firstBad != listed.end());
        QVERIFY2(firstBad - listed.begin() >= static_cast<long>(listed.size() / 2),
                 "the first unreadable entry is not late in the listing");
        DiskSnapshot expected = TakeSnapshot(mail.Path());
        for (const auto& [name, spoil] : spoils)
            if (spoil->vanishes) expected.erase(name);

        SetListedEntryHook([&](const std::string& name) {
            const auto it = spoils.find(name);
            if (it == spoils.end() || !it->second->vanishes) return;
            ActAsSelf();
            QVERIFY(::unlink(mail.PathOf(name).c_str()) == 0);
            if (asUser) QVERIFY(ActAsOrdinaryUser());
        });
        if (asUser) QVERIFY(ActAsOrdinaryUser());
        const ScanResult result = Scan(mail.Path(), WithoutHook);
        SetListedEntryHook(nullptr);
        ActAsSelf();
        CheckStoppedAt(mail, listed, result, spoils[*firstBad]->error, *firstBad);
        QCOMPARE(DescribeDifferences(expected, TakeSnapshot(mail.Path())), std::string());
    }
};

QTEST_GUILESS_MAIN(HostileScanTestPosix)
#include "hostile_scan_test_posix.moc"
