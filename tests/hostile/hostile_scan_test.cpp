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
#include "support/mail_fixture.h"

using namespace korvel;
using namespace korvel::test;

Q_DECLARE_METATYPE(std::string)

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

std::string Describe(const std::vector<TMessageSummary>& rows) {
    std::string out;
    for (const auto& r : rows) out += "[" + r.Number + "|" + r.From + "] ";
    return out;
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

}  // namespace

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
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::string>("error");
        QTest::newRow("directory") << "directory" << std::string("File access denied");
        QTest::newRow("dangling symlink") << "dangling" << std::string("File not found");
        QTest::newRow("symlink loop") << "loop" << std::string("I/O error 1921");
        QTest::newRow("symlink to a directory") << "linkdir" << std::string("File access denied");
        QTest::newRow("symlink to /dev/zero") << "zero" << std::string("File access denied");
        QTest::newRow("FIFO") << "fifo" << std::string("File access denied");
        QTest::newRow("socket") << "socket" << std::string("File access denied");
    }
    void specialEntryStopsScan() {
        QFETCH(QString, kind);
        QFETCH(std::string, error);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        WriteNumberedMessages(mail, kGoodMessages);
        if (!MakeSpecialEntry(mail, kBadName, kind.toStdString()))
            QSKIP("this kind of entry cannot be made here");
        const auto listed = ListedMessageNames(mail.Path());
        const DiskSnapshot before = TakeSnapshot(mail.Path());
        std::optional<FifoWatchdog> watchdog;
        if (kind == "fifo") watchdog.emplace(mail.PathOf(kBadName));
        const ScanResult result = Scan(mail.Path());
        if (watchdog) QVERIFY2(!watchdog->Stop(), "the scan blocked on the FIFO");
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
        QTest::addColumn<QString>("change");
        QTest::addColumn<std::string>("error");  // empty: the scan completes
        QTest::newRow("vanishes") << "vanish" << std::string("File not found");
        QTest::newRow("becomes a FIFO: read as empty") << "fifo" << std::string();
        QTest::newRow("becomes a link to /dev/zero") << "zero" << std::string("File access denied");
        QTest::newRow("becomes a link to a message: read through it")
            << "message link" << std::string();
        QTest::newRow("becomes a directory") << "directory" << std::string("File access denied");
    }
    void changedWhileManyAreRead() {
        QFETCH(QString, change);
        QFETCH(std::string, error);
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
            if (::unlink(path.c_str()) != 0) return;
            if (change == "vanish") done = true;
            if (change == "fifo") done = ::mkfifo(path.c_str(), 0644) == 0;
            if (change == "zero") done = ::symlink("/dev/zero", path.c_str()) == 0;
            if (change == "message link") done = ::symlink("0001.msg", path.c_str()) == 0;
            if (change == "directory") done = ::mkdir(path.c_str(), 0755) == 0;
        });
        std::optional<FifoWatchdog> watchdog;
        if (change == "fifo") watchdog.emplace(mail.PathOf(changed));
        const ScanResult result = Scan(mail.Path());
        SetListedEntryHook(nullptr);
        if (watchdog) QVERIFY2(!watchdog->Stop(), "the scan blocked on the FIFO");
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
            row.From = change == "fifo" ? "" : Sender(1);
            row.Subject = change == "fifo" ? "" : "Subject 1";
            if (change == "fifo") row.Date.clear();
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
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("later");
        QTest::newRow("first vanishes, later ones are directories") << "vanish"
                                                                    << "directory";
        QTest::newRow("first is a directory, later ones vanish") << "directory"
                                                                 << "vanish";
        QTest::newRow("first is a symlink loop, later ones unreadable") << "loop"
                                                                        << "unreadable";
        QTest::newRow("first unreadable, later ones vanish") << "unreadable"
                                                             << "vanish";
    }
    void manyUnreadableFirstLate() {
        QFETCH(QString, first);
        QFETCH(QString, later);
        QVERIFY(HeaderReaderCount(kManyMessages) > 1);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        QVERIFY(::chmod(mail.Path().c_str(), 0755) == 0);
        WriteNumberedMessages(mail, kManyMessages);
        const bool asUser = first == "unreadable" || later == "unreadable";
        if (asUser && !ActAsOrdinaryUser())
            QSKIP("running as root without the right to drop file access rights");
        ActAsSelf();

        // The entries to spoil: one at 70 % of the listing, the 23 after it
        // (read at the same time as it) and every 13th after those.
        const auto original = ListedMessageNames(mail.Path());
        std::map<std::string, QString> kinds;
        const std::size_t start = original.size() * 7 / 10;
        for (std::size_t i = start; i < original.size(); i += (i < start + 24 ? 1 : 13))
            kinds[original[i]] = i == start ? first : later;
        const auto errorOf = [](const QString& kind) {
            if (kind == "vanish") return std::string("File not found");
            if (kind == "loop") return std::string("I/O error 1921");
            return std::string("File access denied");
        };
        for (const auto& [name, kind] : kinds) {
            const std::string path = mail.PathOf(name);
            if (kind == "directory") {
                QVERIFY(::unlink(path.c_str()) == 0);
                QVERIFY(::mkdir(path.c_str(), 0755) == 0);
            } else if (kind == "loop") {
                QVERIFY(::unlink(path.c_str()) == 0);
                QVERIFY(::symlink(name.c_str(), path.c_str()) == 0);
            } else if (kind == "unreadable") {
                QVERIFY(::chmod(path.c_str(), 0) == 0);
            }
        }
        // The listing as the scan will see it, and the first spoilt entry in it.
        const auto listed = ListedMessageNames(mail.Path());
        const auto firstBad = std::find_if(listed.begin(), listed.end(),
                                           [&](const std::string& n) { return kinds.count(n); });
        QVERIFY(firstBad != listed.end());
        QVERIFY2(firstBad - listed.begin() >= static_cast<long>(listed.size() / 2),
                 "the first unreadable entry is not late in the listing");
        DiskSnapshot expected = TakeSnapshot(mail.Path());
        for (const auto& [name, kind] : kinds)
            if (kind == "vanish") expected.erase(name);

        SetListedEntryHook([&](const std::string& name) {
            const auto it = kinds.find(name);
            if (it == kinds.end() || it->second != "vanish") return;
            ActAsSelf();
            QVERIFY(::unlink(mail.PathOf(name).c_str()) == 0);
            if (asUser) QVERIFY(ActAsOrdinaryUser());
        });
        if (asUser) QVERIFY(ActAsOrdinaryUser());
        const ScanResult result = Scan(mail.Path());
        SetListedEntryHook(nullptr);
        ActAsSelf();
        CheckStoppedAt(mail, listed, result, errorOf(kinds[*firstBad]), *firstBad);
        QCOMPARE(DescribeDifferences(expected, TakeSnapshot(mail.Path())), std::string());
    }

    // Contents and names that are no proper message still give a row: the
    // fields that exist, cut to 50 characters, the number from the name as
    // its bytes stand.
    void oddMessage_data() {
        QTest::addColumn<std::string>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<std::string>("from");
        QTest::addColumn<std::string>("subject");
        QTest::addColumn<std::string>("date");
        const std::string date = "Dec 14, 2026 05:12";
        QTest::newRow("0 bytes") << std::string("0001.msg") << "empty" << std::string()
                                 << std::string() << std::string();
        QTest::newRow("only 0x1A")
            << std::string("0001.msg") << "eof" << std::string() << std::string() << std::string();
        QTest::newRow("only NUL") << std::string("0001.msg") << "nul" << std::string()
                                  << std::string() << std::string();
        QTest::newRow("only CR") << std::string("0001.msg") << "cr" << std::string()
                                 << std::string() << std::string();
        QTest::newRow("only LF") << std::string("0001.msg") << "lf" << std::string(50, '\n')
                                 << std::string() << std::string();
        QTest::newRow("one 10 MiB line") << std::string("0001.msg") << "longline"
                                         << std::string(50, 'A') << std::string() << std::string();
        QTest::newRow("10 MiB sender line, then header")
            << std::string("0001.msg") << "longsender" << std::string(50, 'A') << std::string("Big")
            << date;
        QTest::newRow("200 MiB sparse message")
            << std::string("0001.msg") << "sparse" << std::string("Sparse Sender")
            << std::string("Holes") << date;
        QTest::newRow("name of invalid UTF-8")
            << std::string("\xff\xfe\xfd\xfc.msg") << "normal" << std::string("Normal")
            << std::string("Text") << date;
        QTest::newRow("Latin-1 name") << std::string("\xe9t\xe9.MSG") << "normal"
                                      << std::string("Normal") << std::string("Text") << date;
        QTest::newRow("cut UTF-8 sequence") << std::string("ab\xc3.msg") << "normal"
                                            << std::string("Normal") << std::string("Text") << date;
        QTest::newRow("longest name")
            << std::string(251, '\x80') + ".msg"
            << "normal" << std::string("Normal") << std::string("Text") << date;
    }
    void oddMessage() {
        QFETCH(std::string, name);
        QFETCH(QString, content);
        QFETCH(std::string, from);
        QFETCH(std::string, subject);
        QFETCH(std::string, date);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        const std::string tenMiB(10 << 20, 'A');
        if (content == "empty") mail.Write(name, "");
        if (content == "eof") mail.Write(name, std::string(4096, '\x1a'));
        if (content == "nul") mail.Write(name, std::string(4096, '\0'));
        if (content == "cr") mail.Write(name, std::string(4096, '\r'));
        if (content == "lf") mail.Write(name, std::string(4096, '\n'));
        if (content == "longline") mail.Write(name, "From: " + tenMiB);
        if (content == "longsender") mail.Write(name, Message(tenMiB, "Big"));
        if (content == "sparse") {
            mail.WriteSparse(name, Message("Sparse Sender", "Holes"), 200LL << 20);
        }
        if (content == "normal") mail.Write(name, Message("Normal", "Text"));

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
