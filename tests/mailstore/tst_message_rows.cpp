// The compact row table, and the header reads that fill it from several
// threads: the same rows in the same order whatever the number of readers,
// and the same stop at the first unreadable entry as one reader in listing
// order.

#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/list_order.h"
#include "mailstore/message_rows.h"
#include "mailstore/message_scan.h"
#include "mailstore/message_summary.h"
#include "reader_rows.h"
#include "support/fixture.h"
#include "support/rows.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// What one reader going through the listing in its order gives: the rows up
// to the first entry that cannot be read, sorted stably by number, and that
// entry's error code.
struct Reference {
    std::vector<TMessageSummary> rows;
    std::optional<int> errorCode;
};

Reference ReadOneByOne(const std::string& dir, const NumberOrder& order) {
    const DirectoryHandle directory = DirectoryHandle::Open(dir);
    std::vector<std::pair<std::string, bool>> listed;
    ForEachMessageEntry(directory, [&](const std::string& name, bool regular) {
        listed.emplace_back(name, regular);
    });
    Reference reference;
    for (const auto& [name, regular] : listed) {
        try {
            reference.rows.push_back(ReadRow(directory, name, regular));
        } catch (const IoError& e) {
            reference.errorCode = e.Code();
            break;
        }
    }
    std::stable_sort(reference.rows.begin(), reference.rows.end(),
                     [&](const TMessageSummary& a, const TMessageSummary& b) {
                         return Less(order, a.Number, b.Number);
                     });
    return reference;
}

}  // namespace

class TestMessageRows : public QObject {
    Q_OBJECT

private slots:
    // Every byte of every field comes back as it went in: NULs, bytes that
    // are no UTF-8, a number shorter than four bytes, the longest name, and
    // rows with nothing in them.
    void tableKeepsRowsByteForByte() {
        const std::vector<TMessageSummary> summaries{
            {"0001", "Aldric", "Grain", "Dec 14, 2026 05:12", "0001.msg"},
            {"0042", "", "", "", "0042.msg"},
            {"\xff\xfe", std::string("a\0b", 3), std::string(50, 's'), std::string("\0\0", 2),
             "\xff\xfe\xfd.msg"},
            {std::string(255, 'n'), "x", "y", "z", std::string(255, 'n')},
            {"", "", "", "", ""},
            {"1002", "Brisa", "Second", "Dec 15, 2026 09:00", "1002.msg"},
        };
        MessageRows rows = RowsOf(summaries);
        QCOMPARE(rows.Size(), summaries.size());
        QVERIFY(Summaries(rows) == summaries);
        QCOMPARE(rows.Row(0).Number.data(), rows.Row(0).FileName.data());  // no bytes of its own

        MessageRows moved = std::move(rows);
        QVERIFY(Summaries(moved) == summaries);
        QVERIFY(rows.Empty());          // NOLINT(bugprone-use-after-move): moved from, it is empty
        rows = RowsOf({summaries[0]});  // a table moved from takes rows again
        QVERIFY(Summaries(rows) == std::vector<TMessageSummary>{summaries[0]});
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, rows.Row(1));
    }

    // A slot takes no file name longer than a directory entry's, and keeps
    // every other field within its limit: the number within the name, the
    // header fields cut to 50 bytes.
    void slotsKeepFieldsWithinTheirLimits_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("length");
        QTest::newRow("number of 256") << 0 << 256;
        QTest::newRow("sender of 51") << 1 << 51;
        QTest::newRow("subject of 51") << 2 << 51;
        QTest::newRow("date of 51") << 3 << 51;
        QTest::newRow("file name of 256") << 4 << 256;
    }
    void slotsKeepFieldsWithinTheirLimits() {
        QFETCH(int, field);
        QFETCH(int, length);
        const std::string name(field == 4 ? 256 : 255, 'n');
        std::string fields[] = {"0001", "From", "Subject", "Date"};
        if (field < 4) fields[field] = std::string(static_cast<std::size_t>(length), 'x');
        const std::size_t numberLength = fields[0].size();
        MessageRowSlots filling(1, name.size());
        if (field == 4) {
            QVERIFY_THROWS_EXCEPTION(
                std::length_error,
                filling.Put(0, name, numberLength, fields[1], fields[2], fields[3]));
            return;
        }
        filling.Put(0, name, numberLength, fields[1], fields[2], fields[3]);
        const MessageRows rows = filling.Take({0});
        QCOMPARE(rows.Size(), std::size_t{1});
        const TMessageSummary row = rows.Row(0).ToSummary();
        QCOMPARE(row.FileName, name);
        QCOMPARE(row.Number, name.substr(0, std::min(numberLength, name.size())));
        QCOMPARE(row.From, fields[1].substr(0, 50));
        QCOMPARE(row.Subject, fields[2].substr(0, 50));
        QCOMPARE(row.Date, fields[3].substr(0, 50));
    }

    // Slots filled by several threads, in no particular order, come out in
    // the order asked for; slots left out are not in the table. Fields are
    // cut to 50 bytes, the number is the start of the name.
    void slotsComeOutInTheOrderAsked() {
        constexpr std::size_t kSlots = 4000;
        std::vector<std::string> names;
        std::size_t nameBytes = 0;
        for (std::size_t i = 0; i < kSlots; ++i) {
            names.push_back(std::to_string(kSlots - i) + ".msg");
            nameBytes += names.back().size();
        }
        MessageRowSlots filling(kSlots, nameBytes);
        const std::string longField(80, 'L');
        {
            std::vector<std::jthread> threads;
            for (std::size_t t = 0; t < 4; ++t) {
                threads.emplace_back([&, t] {
                    for (std::size_t i = kSlots - 1 - t; i < kSlots; i -= 4) {
                        filling.Put(i, names[i], 3, "From " + names[i], longField, "Date");
                    }
                });
            }
        }
        std::vector<std::uint32_t> order;
        for (std::uint32_t i = 0; i < kSlots; i += 2) order.push_back(i);
        std::reverse(order.begin(), order.end());
        const MessageRows rows = filling.Take(order);
        QCOMPARE(rows.Size(), order.size());
        for (std::size_t r = 0; r < rows.Size(); ++r) {
            const std::string& name = names[order[r]];
            const TMessageSummary expected{name.substr(0, 3), "From " + name, std::string(50, 'L'),
                                           "Date", name};
            if (rows.Row(r).ToSummary() != expected) QFAIL(("row " + std::to_string(r)).c_str());
        }
    }

    // Any number of readers gives the rows of one reader going through the
    // listing: the same rows, equal numbers in listing order, and the same
    // stop at the first entry, in listing order, that cannot be read.
    void readersGiveTheRowsOfOneReader_data() {
        QTest::addColumn<unsigned>("readers");
        QTest::addColumn<MakeEntry>("firstUnreadable");  // none: all readable
        QTest::addColumn<int>("code");
        for (unsigned readers : {1u, 2u, 3u, 16u, 64u}) {
            const std::string n = std::to_string(readers);
            QTest::newRow((n + " readers, all readable").c_str()) << readers << MakeEntry() << 0;
            AddUnreadableRow(n + " readers, unreadable entries", readers);
        }
    }
    void readersGiveTheRowsOfOneReader() {
        QFETCH(unsigned, readers);
        QFETCH(MakeEntry, firstUnreadable);
        QFETCH(int, code);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const std::string dir = RealPath(tmp);
        // 600 messages of 60 numbers, ten of each, so that equal numbers
        // are read by different readers.
        for (int i = 0; i < 600; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%04d-%03d.msg", i % 60, i);
            WriteBytes(dir + "/" + name, Message("Sender " + std::to_string(i), "Subject"));
        }
        if (firstUnreadable) {
            // Entries that cannot be read from a third of the listing on:
            // the first as the row makes it, the 30 after it (read at the
            // same time) and every 37th after those directories.
            std::vector<std::string> listed;
            ForEachMessageEntry(DirectoryHandle::Open(dir),
                                [&](const std::string& name, bool) { listed.push_back(name); });
            for (std::size_t i = 200; i < listed.size(); i += (i < 230 ? 1 : 37)) {
                const std::string path = dir + "/" + listed[i];
                QVERIFY(std::filesystem::remove(FsPath(path)));
                if (i == 200) {
                    QVERIFY(firstUnreadable(path));
                } else {
                    MakeDirectory(path);
                }
            }
        }
        const NumberOrder order;
        const Reference reference = ReadOneByOne(dir, order);
        QCOMPARE(reference.errorCode.has_value(), bool(firstUnreadable));
        if (firstUnreadable) QCOMPARE(*reference.errorCode, code);

        // Which reader meets which entry first differs from run to run.
        for (int run = 0; run < 20; ++run) {
            const ScannedRows scanned = ReadMessageRows(DirectoryHandle::Open(dir), order, readers);
            QCOMPARE(scanned.readers, readers);
            QCOMPARE(scanned.errorCode, reference.errorCode);
            const auto rows = Summaries(scanned.rows);
            QVERIFY2(rows == reference.rows,
                     ("got " + Describe(rows) + "\nwant " + Describe(reference.rows)).c_str());
        }
        LetGo(firstUnreadable);
    }
};

QTEST_GUILESS_MAIN(TestMessageRows)
#include "tst_message_rows.moc"
