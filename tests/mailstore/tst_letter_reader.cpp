// The letter reader's own rules: every letter handed out once, with what
// was read of it and its place in the listing, whatever the number of
// readers; the stop at the first unreadable letter against reading on; the
// header read past its first bytes only when the header needs it; the whole
// read's limit; the modification time asked for late; delivery in listing
// order within a bounded window; and the rule that sets the readers' number,
// as a function of what was measured.

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/letter_reader.h"
#include "mailstore/message_summary.h"
#include "support/fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// A mail directory of `count` letters whose content names them; letter `i`
// is "NNNN.msg" with i + 1 as its number.
struct Letters {
    QTemporaryDir tmp;
    std::string dir;
    std::vector<std::string> contents;  // by name's number - 1

    explicit Letters(int count) : dir(RealPath(tmp)) {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i + 1);
            contents.push_back(Message("Sender " + n, "Subject " + n) +
                               std::string(static_cast<std::size_t>(i % 7), 'x'));
            WriteBytes(dir + "/" + NameOf(i), contents.back());
        }
    }
    static std::string NameOf(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.msg", i + 1);
        return name;
    }
    const std::string& ContentOf(std::string_view name) const {
        return contents.at(static_cast<std::size_t>(std::stoi(std::string(name.substr(0, 4))) - 1));
    }
};

LetterReadOptions Options(LetterExtent extent, unsigned threads,
                          OnUnreadableEntry onUnreadable = OnUnreadableEntry::ReadOn) {
    LetterReadOptions options;
    options.extent = extent;
    options.threads = threads;
    options.onUnreadable = onUnreadable;
    return options;
}

}  // namespace

Q_DECLARE_METATYPE(korvel::LetterExtent)
Q_DECLARE_METATYPE(korvel::OnUnreadableEntry)
Q_DECLARE_METATYPE(korvel::ReaderStretch)

class TestLetterReader : public QObject {
    Q_OBJECT

private slots:
    // Each letter of the listing is handed to the work once, on a thread
    // below the most the run uses, with its listing place, its name and what
    // was read of it: the whole letter, or its header (these letters' all
    // fit in the first read).
    void everyLetterOnceWithItsBytes_data() {
        QTest::addColumn<unsigned>("threads");
        QTest::addColumn<LetterExtent>("extent");
        for (unsigned threads : {1u, 2u, 5u, 16u, 0u}) {
            const std::string n = threads == 0 ? "chosen" : std::to_string(threads);
            QTest::newRow((n + " readers, headers").c_str()) << threads << LetterExtent::Header;
            QTest::newRow((n + " readers, whole").c_str()) << threads << LetterExtent::Whole;
        }
    }
    void everyLetterOnceWithItsBytes() {
        QFETCH(unsigned, threads);
        QFETCH(LetterExtent, extent);
        const Letters letters(500);
        const DirectoryHandle directory = DirectoryHandle::Open(letters.dir);
        const LetterListing listing = ListMessageEntries(directory);
        QCOMPARE(listing.Size(), letters.contents.size());
        const LetterReadOptions options = Options(extent, threads);
        const unsigned most = MostReaderThreads(listing.Size(), options);
        std::vector<std::atomic<int>> handed(listing.Size());
        std::atomic<int> wrong{0};
        const LetterReadResult result = ReadLetters(
            directory, listing, options, [&](const LetterRead& letter, unsigned thread) {
                ++handed.at(letter.index);
                const bool right = letter.Read() && thread < most &&
                                   letter.name == listing.Name(letter.index) &&
                                   letter.bytes == letters.ContentOf(letter.name);
                if (!right) ++wrong;
            });
        QCOMPARE(wrong.load(), 0);
        for (const auto& times : handed) QCOMPARE(times.load(), 1);
        QCOMPARE(result.completed, listing.Size());
        QVERIFY(!result.errorCode);
        QVERIFY(result.threads >= 1 && result.threads <= most);
        if (threads != 0) QCOMPARE(result.threads, threads);
    }

    // Directories among the letters, the first of them well into the
    // listing. Stop: the letters before the first in listing order are all
    // handed over, `completed` ends there with its code. Read on: every
    // letter is handed over once, the directories with their code.
    void stopAgainstReadingOn_data() {
        QTest::addColumn<unsigned>("threads");
        QTest::addColumn<OnUnreadableEntry>("onUnreadable");
        for (unsigned threads : {1u, 3u, 16u}) {
            const std::string n = std::to_string(threads);
            QTest::newRow((n + " readers, stop").c_str()) << threads << OnUnreadableEntry::Stop;
            QTest::newRow((n + " readers, read on").c_str())
                << threads << OnUnreadableEntry::ReadOn;
        }
    }
    void stopAgainstReadingOn() {
        QFETCH(unsigned, threads);
        QFETCH(OnUnreadableEntry, onUnreadable);
        const Letters letters(400);
        const LetterListing original = ListMessageEntries(DirectoryHandle::Open(letters.dir));
        const std::size_t first = original.Size() / 3;
        std::vector<bool> spoiled(original.Size());
        for (std::size_t i = first; i < original.Size(); i += (i < first + 20 ? 1 : 31)) {
            const std::string path = letters.dir + "/" + std::string(original.Name(i));
            QVERIFY(std::filesystem::remove(FsPath(path)));
            MakeDirectory(path);
            spoiled[i] = true;
        }
        const DirectoryHandle directory = DirectoryHandle::Open(letters.dir);
        const LetterListing listing = ListMessageEntries(directory);
        QCOMPARE(listing.Size(), original.Size());
        for (std::size_t i = 0; i < listing.Size(); ++i)
            QCOMPARE(listing.Name(i), original.Name(i));  // the same order as before

        // Which reader meets which letter first differs from run to run.
        for (int run = 0; run < 10; ++run) {
            std::vector<std::atomic<int>> handed(listing.Size());
            std::vector<std::atomic<int>> failed(listing.Size());
            std::atomic<int> otherCode{0};
            const LetterReadResult result = ReadLetters(
                directory, listing, Options(LetterExtent::Header, threads, onUnreadable),
                [&](const LetterRead& letter, unsigned) {
                    ++handed.at(letter.index);
                    if (!letter.Read()) {
                        if (letter.errorCode != io_code::AccessDenied) ++otherCode;
                        ++failed.at(letter.index);
                    }
                });
            QCOMPARE(otherCode.load(), 0);
            for (std::size_t i = 0; i < listing.Size(); ++i) {
                QVERIFY(handed[i].load() <= 1);
                QCOMPARE(failed[i].load() == 1, spoiled[i] && handed[i].load() == 1);
            }
            if (onUnreadable == OnUnreadableEntry::Stop) {
                QCOMPARE(result.completed, first);
                QCOMPARE(result.errorCode, std::optional<int>(io_code::AccessDenied));
                for (std::size_t i = 0; i <= first; ++i) QCOMPARE(handed[i].load(), 1);
            } else {
                QCOMPARE(result.completed, listing.Size());
                QVERIFY(!result.errorCode);
                for (std::size_t i = 0; i < listing.Size(); ++i) QCOMPARE(handed[i].load(), 1);
            }
        }
    }

    // What the header read hands over gives the same fields as reading the
    // file line by line: more is read only when the four header lines do
    // not end within the first bytes.
    void headerReadGivesTheFieldsOfTheFile_data() {
        QTest::addColumn<std::string>("content");
        QTest::addColumn<bool>("whole");  // the whole file handed over
        const std::string longFrom = "From: " + std::string(3000, 'f') + "\r\nTo: x\r\n";
        QTest::newRow("first line of 3000 bytes")
            << longFrom + "Subject: far\r\nDate: Mon Dec 14, 2026 05:12\r\nBody\r\n" +
                   std::string(9000, 'b')
            << false;
        QTest::newRow("date line past the first read")
            << "From: a\r\nTo: b\r\nSubject: " + std::string(600, 's') +
                   "\r\nDate: Mon Dec 14, 2026 05:12" + std::string(5000, 'd') + "\r\nBody" +
                   std::string(20000, 'b')
            << false;
        QTest::newRow("lines ended by LF alone: no CR, so all of it")
            << "From: a\nTo: b\nSubject: c\nDate: d\n" + std::string(5000, 'b') << true;
        QTest::newRow("end of text before the fourth line")
            << "From: a\r\nTo: b\r\n\x1a" + std::string(3000, 'z') + "\r\r\r" << false;
        QTest::newRow("short letter") << Message("Aldric", "Grain") << true;
        QTest::newRow("empty") << std::string() << true;
        // Headers past what is held as the file has them: read through,
        // and handed over as the list reads them.
        const std::string longSubject =
            "Subject: " + std::string(20, 's') + std::string(1, '\0') + std::string(4 << 20, 'z');
        QTest::newRow("a subject line of 4 MiB, a NUL in it")
            << "From: " + std::string(100, 'f') + "\r\n" + std::string(70000, 't') + "\r\n" +
                   longSubject + "\r\nDate: Mon Dec 14, 2026 05:12\r\nBody\r\n"
            << false;
        QTest::newRow("4 MiB of lines ended by LF alone")
            << "From: a\nTo: b\n" + std::string(4 << 20, 'b') << false;
        QTest::newRow("end of text in a long second line")
            << "From: a\r\n\n" + std::string(80000, 't') + "\x1a\r\nSubject: hidden\r\n"
            << false;
        QTest::newRow("line feeds after the returns of long lines")
            << "From: " + std::string(70000, 'f') +
                   "\r\n\nTo: b\r\n\nSubject: " + std::string(90, 's') +
                   "\r\n\nDate: Mon Dec 14, 2026 05:12:33\r\n\nBody"
            << false;
    }
    void headerReadGivesTheFieldsOfTheFile() {
        QFETCH(std::string, content);
        QFETCH(bool, whole);
        QTemporaryDir tmp;
        const std::string dir = RealPath(tmp);
        WriteBytes(dir + "/0001.msg", content);
        const DirectoryHandle directory = DirectoryHandle::Open(dir);
        MessageHeader expected;
        ReadMessageSummary(directory, "0001.msg", true, expected);
        std::string handed;
        ReadLetters(directory, ListMessageEntries(directory), Options(LetterExtent::Header, 1),
                    [&](const LetterRead& letter, unsigned) {
                        QVERIFY(letter.Read());
                        handed.assign(letter.bytes);
                    });
        if (content.size() <= 64 * 1024) {
            QVERIFY(content.starts_with(handed));
        } else {
            // Each of the four lines in at most 64 bytes and its line end.
            QVERIFY2(handed.size() <= 4 * 66 + 1, std::to_string(handed.size()).c_str());
        }
        QCOMPARE(handed.size() == content.size(), whole);
        MessageHeader got;
        ReadMessageSummary(handed, got);
        QCOMPARE(got.From, expected.From);
        QCOMPARE(got.Subject, expected.Subject);
        QCOMPARE(got.Date, expected.Date);
    }

    // A whole read takes a letter of up to the limit whole, and hands over
    // nothing but the word "too large" for one byte more.
    void wholeReadKeepsToItsLimit_data() {
        QTest::addColumn<std::size_t>("size");
        QTest::addColumn<std::size_t>("limit");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("at the limit") << std::size_t{100} << std::size_t{100} << false;
        QTest::newRow("a byte over") << std::size_t{101} << std::size_t{100} << true;
        const std::size_t mebibyte = std::size_t{1} << 20;
        QTest::newRow("past the first room") << std::size_t{200000} << mebibyte << false;
        QTest::newRow("1 MiB and a byte") << mebibyte + 1 << mebibyte << true;
        QTest::newRow("empty") << std::size_t{0} << std::size_t{0} << false;
    }
    void wholeReadKeepsToItsLimit() {
        QFETCH(std::size_t, size);
        QFETCH(std::size_t, limit);
        QFETCH(bool, tooLarge);
        QTemporaryDir tmp;
        const std::string dir = RealPath(tmp);
        std::string content(size, 'x');
        for (std::size_t i = 0; i < size; i += 997) content[i] = static_cast<char>('a' + i % 26);
        WriteBytes(dir + "/0001.msg", content);
        const DirectoryHandle directory = DirectoryHandle::Open(dir);
        LetterReadOptions options = Options(LetterExtent::Whole, 1);
        options.maxBytes = limit;
        int calls = 0;
        ReadLetters(directory, ListMessageEntries(directory), options,
                    [&](const LetterRead& letter, unsigned) {
                        ++calls;
                        QVERIFY(letter.Read());
                        QCOMPARE(letter.tooLarge, tooLarge);
                        QVERIFY(letter.bytes == (tooLarge ? std::string() : content));
                    });
        QCOMPARE(calls, 1);
    }

    // The modification time comes from the open letter when asked for; a
    // letter that could not be read has none to give.
    void modificationTimeOnRequest() {
        QTemporaryDir tmp;
        const std::string dir = RealPath(tmp);
        WriteBytes(dir + "/0001.msg", Message("a", "b"));
        MakeDirectory(dir + "/0002.msg");
        {
            QFile file(QString::fromStdString(dir + "/0001.msg"));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000),
                                     QFileDevice::FileModificationTime));
        }
        const DirectoryHandle directory = DirectoryHandle::Open(dir);
        int calls = 0;
        ReadLetters(directory, ListMessageEntries(directory), Options(LetterExtent::Whole, 1),
                    [&](const LetterRead& letter, unsigned) {
                        ++calls;
                        if (letter.name == "0001.msg") {
                            QCOMPARE(letter.Modified(), std::int64_t{1700000000});
                        } else {
                            QVERIFY(!letter.Read());
                            QVERIFY_THROWS_EXCEPTION(IoError, letter.Modified());
                        }
                    });
        QCOMPARE(calls, 2);
    }

    // Made on the readers, delivered on the calling thread in listing order,
    // never more than the window made and not yet delivered. Stop: delivery
    // ends with the first letter that could not be read.
    void deliveryInListingOrder_data() {
        QTest::addColumn<unsigned>("threads");
        QTest::addColumn<std::size_t>("window");
        QTest::addColumn<OnUnreadableEntry>("onUnreadable");
        for (unsigned threads : {1u, 3u, 8u}) {
            for (std::size_t window : {std::size_t{1}, std::size_t{4}, std::size_t{64}}) {
                const std::string n =
                    std::to_string(threads) + " readers, window " + std::to_string(window);
                QTest::newRow((n + ", read on").c_str())
                    << threads << window << OnUnreadableEntry::ReadOn;
                QTest::newRow((n + ", stop").c_str())
                    << threads << window << OnUnreadableEntry::Stop;
            }
        }
    }
    void deliveryInListingOrder() {
        QFETCH(unsigned, threads);
        QFETCH(std::size_t, window);
        QFETCH(OnUnreadableEntry, onUnreadable);
        const Letters letters(300);
        const LetterListing original = ListMessageEntries(DirectoryHandle::Open(letters.dir));
        const std::size_t spoiled = original.Size() / 2;
        const std::string path = letters.dir + "/" + std::string(original.Name(spoiled));
        QVERIFY(std::filesystem::remove(FsPath(path)));
        MakeDirectory(path);
        const DirectoryHandle directory = DirectoryHandle::Open(letters.dir);
        const LetterListing listing = ListMessageEntries(directory);

        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<std::size_t> pending{0};
        std::atomic<std::size_t> mostPending{0};
        std::vector<std::size_t> delivered;
        bool allRight = true;
        const LetterReadResult result = ReadLettersInOrder<std::string>(
            directory, listing, Options(LetterExtent::Whole, threads, onUnreadable), window,
            [&](const LetterRead& letter, unsigned) {
                const std::size_t now = ++pending;
                std::size_t seen = mostPending.load();
                while (now > seen && !mostPending.compare_exchange_weak(seen, now)) {
                }
                return letter.Read() ? std::string(letter.bytes) : std::string("unreadable");
            },
            [&](std::size_t index, std::string&& made) {
                if (std::this_thread::get_id() != caller) allRight = false;
                --pending;
                const std::string want = index == spoiled ? std::string("unreadable")
                                                          : letters.ContentOf(listing.Name(index));
                if (made != want) allRight = false;
                delivered.push_back(index);
            });
        QVERIFY(allRight);
        QVERIFY(mostPending.load() <= window);
        const std::size_t count =
            onUnreadable == OnUnreadableEntry::Stop ? spoiled + 1 : listing.Size();
        QCOMPARE(delivered.size(), count);
        for (std::size_t i = 0; i < delivered.size(); ++i) QCOMPARE(delivered[i], i);
        QCOMPARE(result.completed,
                 onUnreadable == OnUnreadableEntry::Stop ? spoiled : listing.Size());
    }

    // An exception from the work, the making or the delivery ends the run
    // and comes out of it once the readers have ended.
    void exceptionsEndTheRun_data() {
        QTest::addColumn<int>("where");  // 0 work, 1 make, 2 deliver
        QTest::newRow("work") << 0;
        QTest::newRow("make") << 1;
        QTest::newRow("deliver") << 2;
    }
    void exceptionsEndTheRun() {
        QFETCH(int, where);
        const Letters letters(200);
        const DirectoryHandle directory = DirectoryHandle::Open(letters.dir);
        const LetterListing listing = ListMessageEntries(directory);
        const auto fail = [](std::size_t index) {
            if (index == 50) throw std::runtime_error("no room");
        };
        const LetterReadOptions options = Options(LetterExtent::Header, 4);
        if (where == 0) {
            QVERIFY_THROWS_EXCEPTION(
                std::runtime_error,
                ReadLetters(directory, listing, options,
                            [&](const LetterRead& letter, unsigned) { fail(letter.index); }));
            return;
        }
        std::size_t delivered = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReadLettersInOrder<int>(
                                                         directory, listing, options, 8,
                                                         [&](const LetterRead& letter, unsigned) {
                                                             if (where == 1) fail(letter.index);
                                                             return 0;
                                                         },
                                                         [&](std::size_t index, int&&) {
                                                             if (where == 2) fail(index);
                                                             ++delivered;
                                                         }));
        // Delivery ends at the letter that failed, or before it.
        if (where == 2) QCOMPARE(delivered, std::size_t{50});
        QVERIFY(delivered <= 50);
    }

    // The readers to start with: one a core, at least 2 and at most the cap
    // (8 unless told), never more than one for every 32 letters; the most to
    // grow to: 64, within the same bound by letters.
    void readersPlannedForTheLettersAndCores_data() {
        QTest::addColumn<std::size_t>("letters");
        QTest::addColumn<unsigned>("cores");
        QTest::addColumn<unsigned>("startCap");
        QTest::addColumn<unsigned>("start");
        QTest::addColumn<unsigned>("most");
        const unsigned cap = kCpuBoundReaders;
        QTest::newRow("none") << std::size_t{0} << 15u << cap << 1u << 1u;
        QTest::newRow("a few") << std::size_t{40} << 15u << cap << 1u << 1u;
        QTest::newRow("100 on 4 cores") << std::size_t{100} << 4u << cap << 3u << 3u;
        QTest::newRow("1,000 on 4 cores") << std::size_t{1000} << 4u << cap << 4u << 31u;
        QTest::newRow("100,000 on 15 cores") << std::size_t{100000} << 15u << cap << 8u << 64u;
        QTest::newRow("100,000 on 2 cores") << std::size_t{100000} << 2u << cap << 2u << 64u;
        QTest::newRow("100,000 on 1 core") << std::size_t{100000} << 1u << cap << 2u << 64u;
        QTest::newRow("100,000 on 0 cores told") << std::size_t{100000} << 0u << cap << 2u << 64u;
        QTest::newRow("100,000 on 15 cores, starting with 2 at most")
            << std::size_t{100000} << 15u << 2u << 2u << 64u;
        QTest::newRow("a cap below 2 is 2") << std::size_t{100000} << 15u << 0u << 2u << 64u;
    }
    void readersPlannedForTheLettersAndCores() {
        QFETCH(std::size_t, letters);
        QFETCH(unsigned, cores);
        QFETCH(unsigned, startCap);
        QFETCH(unsigned, start);
        QFETCH(unsigned, most);
        const ReaderThreadPlan plan = PlanReaderThreads(letters, cores, startCap);
        QCOMPARE(plan.start, start);
        QCOMPARE(plan.most, most);
    }

    // More readers only while they spent less than half their time on a
    // processor (or, when more than the cores, kept less than half of those
    // busy); never past the most, never fewer than before, unless the last
    // growth did not bring a tenth more letters a second: then back to the
    // count before it.
    void readersGrowWhileWaitingAndPaying_data() {
        QTest::addColumn<ReaderStretch>("stretch");
        QTest::addColumn<ReaderStretch>("previous");  // readers 0: none
        QTest::addColumn<unsigned>("most");
        QTest::addColumn<unsigned>("after");
        QTest::addColumn<unsigned>("cores");
        const ReaderStretch none{0, 0, 0, 0};
        QTest::newRow("2 waiting on the disk")
            << ReaderStretch{2, 1.0, 0.2, 1000} << none << 64u << 4u << 64u;
        QTest::newRow("8 busy on the cores")
            << ReaderStretch{8, 1.0, 7.5, 1000} << none << 64u << 8u << 64u;
        QTest::newRow("8 just under half busy")
            << ReaderStretch{8, 1.0, 3.9, 1000} << none << 64u << 16u << 64u;
        QTest::newRow("8 just over half busy")
            << ReaderStretch{8, 1.0, 4.1, 1000} << none << 64u << 8u << 64u;
        QTest::newRow("32 waiting, 64 at most")
            << ReaderStretch{32, 0.5, 0.01, 1000} << none << 64u << 64u << 64u;
        QTest::newRow("48 waiting, 64 at most")
            << ReaderStretch{48, 0.5, 0.01, 1000} << none << 64u << 64u << 64u;
        QTest::newRow("at the most")
            << ReaderStretch{64, 0.5, 0.0, 1000} << none << 64u << 64u << 64u;
        QTest::newRow("nothing measured")
            << ReaderStretch{4, 0.0, 0.0, 0} << none << 64u << 4u << 64u;
        QTest::newRow("growth paid, still waiting")
            << ReaderStretch{16, 0.01, 0.001, 300} << ReaderStretch{8, 0.01, 0.001, 200} << 64u
            << 32u << 64u;
        QTest::newRow("growth paid too little: back")
            << ReaderStretch{16, 0.01, 0.001, 215} << ReaderStretch{8, 0.01, 0.001, 200} << 64u
            << 8u << 64u;
        QTest::newRow("growth cost: back")
            << ReaderStretch{32, 0.02, 0.001, 200} << ReaderStretch{16, 0.01, 0.001, 200} << 64u
            << 16u << 64u;
        QTest::newRow("no growth last time: the rate does not matter")
            << ReaderStretch{8, 0.01, 0.001, 100} << ReaderStretch{8, 0.01, 0.001, 200} << 64u
            << 16u << 64u;
        QTest::newRow("2 on 2 cores, one busy")
            << ReaderStretch{2, 1.0, 0.9, 1000} << none << 64u << 4u << 2u;
        QTest::newRow("4 on 2 cores, both busy")
            << ReaderStretch{4, 1.0, 1.9, 1000} << none << 64u << 4u << 2u;
        QTest::newRow("8 on 2 cores, both just over half busy")
            << ReaderStretch{8, 1.0, 1.1, 1000} << none << 64u << 8u << 2u;
        QTest::newRow("8 on 2 cores, waiting")
            << ReaderStretch{8, 1.0, 0.5, 1000} << none << 64u << 16u << 2u;
    }
    void readersGrowWhileWaitingAndPaying() {
        QFETCH(ReaderStretch, stretch);
        QFETCH(ReaderStretch, previous);
        QFETCH(unsigned, most);
        QFETCH(unsigned, after);
        QFETCH(unsigned, cores);
        QCOMPARE(ReadersAfter(stretch, previous.readers == 0 ? nullptr : &previous, most, cores),
                 after);
    }
};

QTEST_GUILESS_MAIN(TestLetterReader)
#include "tst_letter_reader.moc"
