// The scan against mail directories that hold things a mail directory should
// not: special files under message names, odd contents and names. Every case
// must end with the expected rows or a clear I/O error, never a crash or a
// hang, and must leave everything on disk as it was.

#include "hostile_scan_test.h"

#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "support/disk_snapshot.h"
#include "support/doubles.h"
#include "support/fixture.h"
#include "support/rows.h"

using namespace korvel;
using namespace korvel::test;

namespace korvel::test {

// Scans prepared mail directories and checks the rows, the error, the path text and that the disk
// is unchanged. Scan drives a MailDirectory over in-memory doubles and records what it left;
// CheckStoppedAt compares that with the rows RowsBefore predicts. The prediction holds only
// because WriteNumberedMessages builds senders and subjects from the same numbers, so the two must
// change together. Each data function ends by adding the platform's own rows.
std::string Sender(int i) { return "Sender " + std::to_string(i); }

// Cuts the list in listing order and sorts only afterwards: 0003, 0009, 0001 with 0009 bad leaves
// 0003 alone, not 0001. An empty badName matches no entry and so keeps them all. Names must begin
// with a digit, or std::stoi throws.
std::vector<TMessageSummary> RowsBefore(const std::vector<std::string>& listed,
                                        const std::string& badName) {
    std::vector<TMessageSummary> rows;
    for (const auto& name : listed) {
        if (name == badName) break;
        const int i = std::stoi(name.substr(0, 4));
        rows.push_back({name.substr(0, 4), Sender(i), "Subject " + std::to_string(i),
                        "Dec 14, 2026 05:12", name});
    }
    // The numbers are compared as text, which is number order because they all have four digits:
    // "0002" comes before "0010".
    std::sort(rows.begin(), rows.end(), [](const TMessageSummary& a, const TMessageSummary& b) {
        return a.Number < b.Number;
    });
    rows.emplace_back();
    return rows;
}

// The second scan tells whether the first made its directory current: with an empty path it lists
// the current directory again, which would be the start directory had the switch not lasted.
// Errors other than IoError are not caught here and fail the test.
ScanResult Scan(const std::string& directory, const std::function<void()>& betweenScans) {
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
    // Taken before the second scan, which works on the same list and path and would overwrite the
    // first scan's outcome.
    result.rows = list.rows;
    result.pathText = path.text;
    // Lets a caller undo what it set up for the first scan, such as a listing hook, so that it
    // does not act again in the second.
    if (betweenScans) betweenScans();
    path.text.clear();
    try {
        mail.ScanMailDirectory();
    } catch (const IoError&) {
        // Whatever the entries do now, the directory listed is what counts.
    }
    result.stayedCurrent = Holds(mail.ListedDirectory(), directory);
    return result;
}

// A failed check returns from this helper only; the calling test goes on to its next statement.
void CheckStoppedAt(const MailFixture& mail, const std::vector<std::string>& listed,
                    const ScanResult& result, const std::string& error,
                    const std::string& badName) {
    QCOMPARE(result.error, error);
    const auto expected = RowsBefore(listed, badName);
    QVERIFY2(result.rows == expected,
             ("got " + Describe(result.rows) + "\nwant " + Describe(expected)).c_str());
    QCOMPARE(result.pathText, mail.Path());  // as typed: not normalised after a failure
    QVERIFY(result.stayedCurrent);
}

void WriteNumberedMessages(const MailFixture& mail, int count) {
    // The names stay at four digits up to 9999. 10000.msg would be read by RowsBefore as number
    // 1000 and clash with 1000.msg.
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.msg", i);
        mail.Write(name, Message(Sender(i), "Subject " + std::to_string(i)));
    }
}

}  // namespace korvel::test

void HostileScanTest::specialEntryStopsScan_data() {
    QTest::addColumn<MakeEntry>("make");
    QTest::addColumn<std::string>("error");
    // The explicit MakeEntry and std::string matter: a value's type must be exactly that of its
    // column.
    QTest::newRow("directory") << MakeEntry(MakeDirectoryWithAMessage)
                               << std::string("File access denied");
    AddPlatformSpecialEntryRows();
}

void HostileScanTest::specialEntryStopsScan() {
    QFETCH(MakeEntry, make);
    QFETCH(std::string, error);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteNumberedMessages(mail, kGoodMessages);
    if (!make(mail.PathOf(kBadName))) QSKIP("this kind of entry cannot be made here");
    // Listed once the bad entry exists, as its place in the listing decides how many of the good
    // rows are expected.
    const auto listed = ListedMessageNames(mail.Path());
    const DiskSnapshot before = TakeSnapshot(mail.Path());
    // The watch has to be running before the scan starts, or a reader blocked on a FIFO would
    // never be freed.
    const auto blocked = WatchForBlockedReader(mail.PathOf(kBadName));
    const ScanResult result = Scan(mail.Path());
    QVERIFY2(!blocked(), "the scan blocked on the entry");
    LetGo(make);
    CheckStoppedAt(mail, listed, result, error);
    QCOMPARE(DescribeDifferences(before, TakeSnapshot(mail.Path())), std::string());
}

void HostileScanTest::oddMessage_data() {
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
    // Line feeds alone do not end a header line: all 4096 count as sender text, cut to 50.
    // Carriage returns alone, in the row above, leave every field empty.
    QTest::newRow("only LF") << std::string("0001.msg") << Writes(std::string(4096, '\n'))
                             << std::string(50, '\n') << std::string() << std::string();
    QTest::newRow("one 10 MiB line") << std::string("0001.msg") << Writes("From: " + tenMiB)
                                     << std::string(50, 'A') << std::string() << std::string();
    // The sender is cut to 50 characters, yet the subject and date after its 10 MiB line are still
    // found.
    QTest::newRow("10 MiB sender line, then header")
        << std::string("0001.msg") << Writes(Message(tenMiB, "Big")) << std::string(50, 'A')
        << std::string("Big") << date;
    QTest::newRow("200 MiB sparse message")
        << std::string("0001.msg")
        << WriteMessage([](const MailFixture& mail, const std::string& name) {
               mail.WriteSparse(name, Message("Sparse Sender", "Holes"), 200LL << 20);
           })
        << std::string("Sparse Sender") << std::string("Holes") << date;
    // 251 characters and the extension make 255, the usual limit for a file name.
    QTest::newRow("longest name") << std::string(251, 'n') + ".msg" << normal
                                  << std::string("Normal") << std::string("Text") << date;
    AddPlatformOddMessageRows();
}

void HostileScanTest::oddMessage() {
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
    // A completed scan adds no empty row, unlike a stopped one. This check also guards front()
    // below, since a failure returns here.
    QCOMPARE(result.rows.size(), std::size_t{1});
    const TMessageSummary& row = result.rows.front();
    // The number is the first four bytes of the name, digits or not: "nnnn" for the longest name.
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
