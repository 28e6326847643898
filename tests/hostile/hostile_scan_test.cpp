// The scan against mail directories that hold things a mail directory should
// not: special files under message names, entries that change between the
// listing and the read, odd contents and names, and very many messages. Every
// case must end with the expected rows or a clear I/O error, never a crash or
// a hang, and must leave everything on disk as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "mailstore/message_list.h"
#include "mailstore/message_scan.h"
#include "mailstore/message_summary.h"
#include "support/disk_snapshot.h"
#include "support/doubles.h"
#include "support/entry_hook.h"
#include "support/mail_fixture_posix.h"

using namespace korvel;
using namespace korvel::test;

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(korvel::MessageHeader)

namespace {

constexpr char kBadName[] = "0009.msg";
// The messages written before the bad entry: 0001.msg to 0006.msg.
constexpr int kGoodMessages = 6;

std::string Sender(int i) { return "Sender " + std::to_string(i); }

// The rows a scan that stops at `badName` leaves: the good messages listed
// before it, in number order, then one empty row.
std::vector<TMessageSummary> RowsBefore(const std::vector<std::string>& listed,
                                        const std::string& badName) {
    std::vector<TMessageSummary> rows;
    for (const auto& name : listed) {
        if (name == badName) break;
        const int i = std::stoi(name.substr(0, 4));
        rows.push_back({name.substr(0, 4), Sender(i), "Subject " + std::to_string(i),
                        "Dec 14, 2026 05:12", name});
    }
    std::sort(rows.begin(), rows.end(), [](const TMessageSummary& a, const TMessageSummary& b) {
        return a.Number < b.Number;
    });
    rows.emplace_back();
    return rows;
}

struct ScanResult {
    std::vector<TMessageSummary> rows;
    std::string pathText;
    std::string error;  // empty when the scan completed
    // The scanned directory stayed the current one: a second scan, of an
    // empty path, listed it again.
    bool stayedCurrent = false;
};

// Scans `directory`, starting from an empty start directory of its own. The
// listed-entry hook is taken away before the second scan.
ScanResult Scan(const std::string& directory) {
    const MailFixture start;
    MemoryPathText path;
    MemoryMessageList list;
    path.text = directory;
    MailDirectory mail(path, list, start.Path());
    ScanResult result;
    try {
        mail.ScanMailDirectory();
    } catch (const IoError& e) {
        result.error = e.what();
    }
    result.rows = list.rows;
    result.pathText = path.text;
    SetListedEntryHook(nullptr);
    path.text.clear();
    try {
        mail.ScanMailDirectory();
    } catch (const IoError&) {
        // Whatever the entries do now, the directory listed is what counts.
    }
    result.stayedCurrent = Holds(mail.ListedDirectory(), directory);
    return result;
}

// Checks a scan that must stop at `badName` with `error`.
void CheckStoppedAt(const MailFixture& mail, const std::vector<std::string>& listed,
                    const ScanResult& result, const std::string& error,
                    const std::string& badName = kBadName) {
    QCOMPARE(result.error, error);
    const auto expected = RowsBefore(listed, badName);
    QVERIFY2(result.rows == expected,
             ("got " + Describe(result.rows) + "\nwant " + Describe(expected)).c_str());
    QCOMPARE(result.pathText, mail.Path());  // as typed: not normalised after a failure
    QVERIFY(result.stayedCurrent);
}

// 0001.msg to `count`.msg (at most 9999), each with its own sender, in the
// layout RowsBefore expects.
void WriteNumberedMessages(const MailFixture& mail, int count) {
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.msg", i);
        mail.Write(name, Message(Sender(i), "Subject " + std::to_string(i)));
    }
}

// Enough messages that the scan reads them with several threads.
constexpr int kManyMessages = 2000;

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

class HostileScanTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        SetListedEntryHook(nullptr);
        ActAsSelf();
    }

    // A message name that is not a regular file stops the scan with an I/O
    // error at once: nothing waits on a FIFO, follows a loop or reads a
    // device, and the rows read before it stay.
    void specialEntryStopsScan_data() {
        QTest::addColumn<MakeEntry>("make");
        QTest::addColumn<std::string>("error");
        QTest::newRow("directory")
            << MakeEntry(MakeDirectoryWithAMessage) << std::string("File access denied");
        QTest::newRow("dangling symlink") << LinkTo("nowhere.txt") << std::string("File not found");
        QTest::newRow("symlink loop")
            << LinkLoopThrough("loop.txt") << std::string("I/O error 1921");
        QTest::newRow("symlink to a directory") << LinkTo(".") << std::string("File access denied");
        QTest::newRow("symlink to /dev/zero")
            << LinkTo("/dev/zero") << std::string("File access denied");
        QTest::newRow("FIFO") << MakeEntry(MakeFifo) << std::string("File access denied");
        QTest::newRow("socket") << MakeEntry(MakeSocketFile) << std::string("File access denied");
    }
    void specialEntryStopsScan() {
        QFETCH(MakeEntry, make);
        QFETCH(std::string, error);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        WriteNumberedMessages(mail, kGoodMessages);
        if (!make(mail.PathOf(kBadName))) QSKIP("this kind of entry cannot be made here");
        const auto listed = ListedMessageNames(mail.Path());
        const DiskSnapshot before = TakeSnapshot(mail.Path());
        FifoWatchdog watchdog(mail.PathOf(kBadName));  // should the entry be a FIFO
        const ScanResult result = Scan(mail.Path());
        QVERIFY2(!watchdog.Stop(), "the scan blocked on the entry");
        CheckStoppedAt(mail, listed, result, error);
        QCOMPARE(DescribeDifferences(before, TakeSnapshot(mail.Path())), std::string());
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
        const ScanResult result = Scan(mail.Path());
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
        const ScanResult result = Scan(mail.Path());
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
        const ScanResult result = Scan(mail.Path());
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
        QVERIFY(HeaderReaderCount(kManyMessages) > 1);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        WriteNumberedMessages(mail, kManyMessages);
        const auto listed = ListedMessageNames(mail.Path());
        const std::string changed = listed.at(listed.size() * 3 / 4);

        bool done = false;
        SetListedEntryHook([&](const std::string& name) {
            if (name != changed) return;
            const std::string path = mail.PathOf(changed);
            done = ::unlink(path.c_str()) == 0 && replacement(path);
        });
        FifoWatchdog watchdog(mail.PathOf(changed));  // should the replacement be a FIFO
        const ScanResult result = Scan(mail.Path());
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
        QVERIFY(HeaderReaderCount(kManyMessages) > 1);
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
        const ScanResult result = Scan(mail.Path());
        SetListedEntryHook(nullptr);
        ActAsSelf();
        CheckStoppedAt(mail, listed, result, spoils[*firstBad]->error, *firstBad);
        QCOMPARE(DescribeDifferences(expected, TakeSnapshot(mail.Path())), std::string());
    }

    // Contents and names that are no proper message still give a row: the
    // fields that exist, cut to 50 characters, the number from the name as
    // its bytes stand.
    void oddMessage_data() {
        QTest::addColumn<std::string>("name");
        QTest::addColumn<WriteMessage>("write");
        QTest::addColumn<std::string>("from");
        QTest::addColumn<std::string>("subject");
        QTest::addColumn<std::string>("date");
        const std::string date = "Dec 14, 2026 05:12";
        const std::string tenMiB(10 << 20, 'A');
        const WriteMessage normal = Writes(Message("Normal", "Text"));
        QTest::newRow("0 bytes") << std::string("0001.msg") << Writes("") << std::string()
                                 << std::string() << std::string();
        QTest::newRow("only 0x1A") << std::string("0001.msg") << Writes(std::string(4096, '\x1a'))
                                   << std::string() << std::string() << std::string();
        QTest::newRow("only NUL") << std::string("0001.msg") << Writes(std::string(4096, '\0'))
                                  << std::string() << std::string() << std::string();
        QTest::newRow("only CR") << std::string("0001.msg") << Writes(std::string(4096, '\r'))
                                 << std::string() << std::string() << std::string();
        QTest::newRow("only LF") << std::string("0001.msg") << Writes(std::string(4096, '\n'))
                                 << std::string(50, '\n') << std::string() << std::string();
        QTest::newRow("one 10 MiB line") << std::string("0001.msg") << Writes("From: " + tenMiB)
                                         << std::string(50, 'A') << std::string() << std::string();
        QTest::newRow("10 MiB sender line, then header")
            << std::string("0001.msg") << Writes(Message(tenMiB, "Big")) << std::string(50, 'A')
            << std::string("Big") << date;
        QTest::newRow("200 MiB sparse message")
            << std::string("0001.msg")
            << WriteMessage([](const MailFixture& mail, const std::string& name) {
                   mail.WriteSparse(name, Message("Sparse Sender", "Holes"), 200LL << 20);
               })
            << std::string("Sparse Sender") << std::string("Holes") << date;
        QTest::newRow("name of invalid UTF-8")
            << std::string("\xff\xfe\xfd\xfc.msg") << normal << std::string("Normal")
            << std::string("Text") << date;
        QTest::newRow("Latin-1 name") << std::string("\xe9t\xe9.MSG") << normal
                                      << std::string("Normal") << std::string("Text") << date;
        QTest::newRow("cut UTF-8 sequence") << std::string("ab\xc3.msg") << normal
                                            << std::string("Normal") << std::string("Text") << date;
        QTest::newRow("longest name") << std::string(251, '\x80') + ".msg" << normal
                                      << std::string("Normal") << std::string("Text") << date;
    }
    void oddMessage() {
        QFETCH(std::string, name);
        QFETCH(WriteMessage, write);
        QFETCH(std::string, from);
        QFETCH(std::string, subject);
        QFETCH(std::string, date);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        write(mail, name);

        const DiskSnapshot before = TakeSnapshot(mail.Path());
        const ScanResult result = Scan(mail.Path());
        QCOMPARE(result.error, std::string());
        QCOMPARE(result.rows.size(), std::size_t{1});
        const TMessageSummary& row = result.rows.front();
        QCOMPARE(row.Number, name.substr(0, 4));
        QCOMPARE(row.From, from);
        QCOMPARE(row.Subject, subject);
        QCOMPARE(row.Date, date);
        QCOMPARE(result.pathText, mail.Path());
        QCOMPARE(DescribeDifferences(before, TakeSnapshot(mail.Path())), std::string());

        // Showing and deleting address the message by the row's own file
        // name, which leads back to this very file whatever its number.
        QCOMPARE(row.FileName, name);
        QCOMPARE(ResolveEntryName(DirectoryHandle::Open(mail.Path()), row.FileName),
                 std::optional<std::string>(name));
    }
};

QTEST_GUILESS_MAIN(HostileScanTest)
#include "hostile_scan_test.moc"
