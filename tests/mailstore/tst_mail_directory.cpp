// The scan and the settings commands, on small mail directories.

#include "tst_mail_directory.h"

#include <QTest>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "mailstore/message_list.h"
#include "support/disk_snapshot.h"
#include "support/doubles.h"
#include "support/fixture.h"
#include "support/rows.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The names ForEachMessageEntry reports, in its order.
std::vector<std::string> ListedNames(const std::string& dir) {
    std::vector<std::string> names;
    ForEachMessageEntry(DirectoryHandle::Open(dir),
                        [&](const std::string& n, bool) { names.push_back(n); });
    return names;
}

const QByteArray kDefaultLine = B("C:\\MERIDIAN\\MAIL\\\r\n");

}  // namespace

void TestMailDirectory::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    root_ = RealPath(*tmp_);
    path_.text.clear();
    list_.rows.clear();
}

void TestMailDirectory::cleanup() {
    ActAsSelf();
    if (tmp_) RemoveTree(root_);
    tmp_.reset();
}

void TestMailDirectory::scanSortsRowsByNumber() {
    const std::string mail = Make("mail");
    WriteBytes(mail + "/0003.msg", Message("Corwin", "Third", "Wed Dec 16, 2026 09:00"));
    WriteBytes(mail + "/0001.msg", Message("Aldric", "First"));
    WriteBytes(mail + "/0002.msg", Message("Brisa", "Second"));
    WriteBytes(mail + "/0010.msg", Message("Dunmore", "Tenth"));

    MailDirectory md(path_, list_, Make("start"));
    path_.SetText(mail + "/");
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), (QByteArrayList{"0001", "0002", "0003", "0010"}));
    QCOMPARE(list_.rows[2],
             (TMessageSummary{"0003", "Corwin", "Third", "Dec 16, 2026 09:00", "0003.msg"}));
    QCOMPARE(Q(path_.Text()), Q(mail));  // normalised: no trailing separator
    QVERIFY(Holds(md.ListedDirectory(), mail));

    // A second scan replaces the rows; the mail directory is the current
    // one now, so an empty path lists it.
    QVERIFY(std::filesystem::remove(FsPath(mail + "/0002.msg")));
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(mail));
    QCOMPARE(Numbers(list_), (QByteArrayList{"0001", "0003", "0010"}));
}

void TestMailDirectory::scanListsEveryMatchingEntry() {
    const std::string mail = Make("mail");
    WriteBytes(mail + "/.0007.msg", Message("Hidden", "Dot file"));
    WriteBytes(mail + "/0005.MSG", Message("Upper", "Case"));
    const auto [ownName, ownNumber] = MakeMessageOfThisSystem(mail);
    WriteBytes(mail + "/0006.txt", Message("Other", "Ignored"));
    WriteBytes(mail + "/10000.msg", Message("Tenthousand", "Past 9999"));
    WriteBytes(mail + "/0008.msg",
               B("From: Bin\0\x1a\xff\r\n").toStdString() + std::string(3 << 20, '\x01'));

    MailDirectory md(path_, list_, root_);
    path_.SetText(mail);
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), (QByteArrayList{".000", "0005", "0008", "1000", ownNumber}));
    QByteArrayList files;
    for (const auto& row : list_.rows) files << Q(row.FileName);
    QCOMPARE(files, (QByteArrayList{".0007.msg", "0005.MSG", "0008.msg", "10000.msg", ownName}));
    QCOMPARE(Q(list_.rows.back().From), B("Own"));
    QCOMPARE(Q(list_.rows[2].From), B("Bin"));
}

void TestMailDirectory::scanStopsAtUnreadableEntry_data() {
    QTest::addColumn<MakeEntry>("make");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("directory") << MakeEntry(MakeEmptyDirectory) << 5 << "File access denied";
    AddPlatformUnreadableRows();
}

void TestMailDirectory::scanStopsAtUnreadableEntry() {
    QFETCH(MakeEntry, make);
    QFETCH(int, code);
    QFETCH(QString, text);
    const std::string mail = Make("mail");
    for (const char* n : {"0004.msg", "0001.msg", "0003.msg", "0002.msg"}) {
        WriteBytes(mail + "/" + n, Message("Sender", n));
    }
    const std::string bad = mail + "/0009.msg";
    QVERIFY(make(bad));

    // The rows the scan completes are those listed before the bad entry.
    QByteArrayList before;
    for (const auto& name : ListedNames(mail)) {
        if (name == "0009.msg") break;
        before << Q(name.substr(0, 4));
    }
    std::sort(before.begin(), before.end());

    MailDirectory md(path_, list_, Make("start"));
    path_.SetText(mail + "/");
    try {
        md.ScanMailDirectory();
        QFAIL("no error");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
        QCOMPARE(QString::fromUtf8(e.what()), text);
    }
    QCOMPARE(Numbers(list_), before << "");
    QCOMPARE(list_.rows.back(), TMessageSummary{});
    QCOMPARE(Q(path_.Text()), Q(mail + "/"));  // as typed
    QVERIFY(Holds(md.ListedDirectory(), mail));

    // The mail directory stays the current one: once the entry is gone, an
    // empty path lists it.
    LetGo(make);
    QVERIFY(std::filesystem::remove(FsPath(bad)));
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(mail));
    QCOMPARE(Numbers(list_), (QByteArrayList{"0001", "0002", "0003", "0004"}));
}

void TestMailDirectory::scanOfMissingDirectoryListsPreviousOne() {
    const std::string mail = Make("mail");
    WriteBytes(mail + "/0001.msg", Message("Aldric", "First"));
    MailDirectory md(path_, list_, Make("start"));
    path_.SetText(mail);
    md.ScanMailDirectory();

    // Each path that cannot be changed to lists the mail directory, which
    // therefore stays the current one for the next.
    std::vector<std::string> nowhere{root_ + "/missing", mail + "/0001.msg", std::string("")};
    for (const std::string& path : PathsLeadingNowhere(root_)) nowhere.push_back(path);
    for (const std::string& typed : nowhere) {
        path_.SetText(typed);
        md.ScanMailDirectory();
        QCOMPARE(Numbers(list_), QByteArrayList{"0001"});
        QCOMPARE(Q(path_.Text()), Q(mail));
        QVERIFY(Holds(md.ListedDirectory(), mail));
    }
}

void TestMailDirectory::scanOfEmptyPathListsStartDirectory() {
    // Before any scan the start directory is the current one.
    const std::string start = Make("start");
    WriteBytes(start + "/0002.msg", Message("Brisa", "Second"));
    MailDirectory md(path_, list_, start);
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), QByteArrayList{"0002"});
    QCOMPARE(Q(path_.Text()), Q(start));
    QVERIFY(Holds(md.ListedDirectory(), start));
}

void TestMailDirectory::equalNumbersKeepListingOrder() {
    const std::string mail = Make("mail");
    for (const char* n : {"0001a.msg", "0002.msg", "0001.msg", "0001b.msg", "0000.msg"}) {
        WriteBytes(mail + "/" + n, Message(n, "x"));
    }
    QByteArrayList sameNumber;  // senders of the 0001 rows, in listing order
    for (const auto& name : ListedNames(mail)) {
        if (name.compare(0, 4, "0001") == 0) sameNumber << Q(name);
    }

    MailDirectory md(path_, list_, root_);
    path_.SetText(mail);
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), (QByteArrayList{"0000", "0001", "0001", "0001", "0002"}));
    QCOMPARE((QByteArrayList{Q(list_.rows[1].From), Q(list_.rows[2].From), Q(list_.rows[3].From)}),
             sameNumber);
}

// The list order a collector gives its rows is a stable sort of them by
// their keys: equal numbers in listing order, a number before every longer
// one it starts, short keys or long.
void TestMailDirectory::rowsTakeTheOrderOfTheirKeys_data() {
    QTest::addColumn<QByteArrayList>("numbers");  // in listing order
    const QByteArrayList shortOnes{"1",    "0010", "01",   "1",  "",   "0001", "999",
                                   "0001", "10",   "\x7f", "a1", "A1", "0009", ""};
    QTest::newRow("every key short") << shortOnes;
    QTest::newRow("every key short, listed backwards")
        << QByteArrayList(shortOnes.rbegin(), shortOnes.rend());
    QTest::newRow("one key long") << shortOnes + QByteArrayList{"00010000000000000001"};
    QTest::newRow("one, then a thousand more") << [] {
        QByteArrayList many{"x"};
        for (int i = 999; i >= 0; --i) many << QByteArray::number(i % 97).rightJustified(4, '0');
        return many;
    }();
}

void TestMailDirectory::rowsTakeTheOrderOfTheirKeys() {
    QFETCH(QByteArrayList, numbers);
    const NumberOrder order;
    RowCollector keys(order, static_cast<std::size_t>(numbers.size()), 2);
    for (qsizetype i = 0; i < numbers.size(); ++i)
        keys.Add(static_cast<std::size_t>(i % 2), static_cast<std::size_t>(i), S(numbers[i]));
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(numbers.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
        return SortKey(order, S(numbers[a])) < SortKey(order, S(numbers[b]));
    });
    QCOMPARE(keys.TakeOrder(expected.size()), expected);
}

void TestMailDirectory::scansTheSampleMailDirectory() {
    const QByteArray source = qgetenv("KORVEL_SOURCE_DIR");
    if (source.isEmpty()) QSKIP("KORVEL_SOURCE_DIR not set");
    MailDirectory md(path_, list_, root_);
    path_.SetText(S(source) + "/examples/mail");
    md.ScanMailDirectory();
    QCOMPARE(list_.rows.size(), std::size_t{12});
    for (std::size_t i = 0; i < list_.rows.size(); ++i) {
        QCOMPARE(Q(list_.rows[i].Number), QByteArray::number(i + 1).rightJustified(4, '0'));
        QCOMPARE(list_.rows[i].Date.size(), std::size_t{18});
    }
    QCOMPARE(Q(list_.rows[0].Date), B("Dec 14, 2026 05:12"));
    QCOMPARE(list_.rows[2].Subject.size(), kSummaryFieldLimit);  // the long subject, cut
    QCOMPARE(Q(list_.rows[3].Subject), B(""));
    QCOMPARE(Q(list_.rows[5].From), B("S\xe9verine d'Aubrac"));
}

void TestMailDirectory::numberOrderIsCaseSensitiveAndAscending() {
    const NumberOrder order;
    QVERIFY(Less(order, "0001", "0002"));
    QVERIFY(Less(order, "0009", "0010"));
    QVERIFY(Less(order, "0999", "1000"));
    QVERIFY(!Less(order, "0002", "0001"));
    QVERIFY(!Less(order, "0001", "0001"));
    QVERIFY(SortKey(order, "abcd") != SortKey(order, "ABCD"));
    QVERIFY(Less(order, "abcd", "ABCD") != Less(order, "ABCD", "abcd"));

    // Byte-wise order of the keys is the user's locale's order of the texts
    // the list shows for the numbers: names decoded as UTF-8, as the list's
    // number column decodes them, a byte that is part of no valid sequence
    // showing as U+FFFD.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma): literals split where a
    // hexadecimal escape would swallow the letters after it.
    const std::vector<QByteArray> numbers{"0001",
                                          "000a",
                                          "000A",
                                          "\xc3\xa9"
                                          "abc",  // éabc
                                          "eabc",
                                          "Zzzz",
                                          "\xe2\x82\xac"
                                          "000",  // €000
                                          "0\xc5\x92x0",
                                          "\xc3\x80"
                                          "001",  // À001: before é001, unlike Ã€ and Ã©
                                          "\xc3\xa9"
                                          "001",
                                          "\xe9t\xe9.",  // a Latin-1 name
                                          "\x80"
                                          "000",
                                          "ab\xc3."};  // a sequence cut short
    // NOLINTEND(bugprone-suspicious-missing-comma)
    std::vector<std::wstring> texts;
    texts.reserve(numbers.size());
    for (const QByteArray& number : numbers)
        texts.push_back(QString::fromUtf8(number).toStdWString());
    QCOMPARE(texts[8], std::wstring(L"\u00c0001"));
    QCOMPARE(texts[10], std::wstring(L"\ufffdt\ufffd."));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = 0; j < texts.size(); ++j) {
            QCOMPARE(Less(order, S(numbers[i]), S(numbers[j])),
                     CompareAsTheUserLocale(texts[i], texts[j]) < 0);
        }
    }
}

void TestMailDirectory::orderedWeightsCompareAsTheirValues() {
    // Values around every change of code length, ascending.
    const std::vector<std::int32_t> weights{
        INT32_MIN, -0x10000,  -1,        0,         1,          0x7E,      0x7F,     0x80,
        0x7FE,     0x7FF,     0x800,     0xFFFE,    0xFFFF,     0x10000,   0x1FFFFE, 0x1FFFFF,
        0x200000,  0x3FFFFFE, 0x3FFFFFF, 0x4000000, 0x7FFFFFFE, 0x7FFFFFFF};
    const auto code = [](std::int32_t w) {
        std::string key;
        AppendOrderedWeight(key, w);
        return key;
    };
    for (std::size_t i = 0; i < weights.size(); ++i) {
        for (std::size_t j = 0; j < weights.size(); ++j) {
            const std::string a = code(weights[i]);
            const std::string b = code(weights[j]);
            QCOMPARE(a < b, i < j);
            // No code starts another, so what follows a weight never matters.
            if (i != j) QVERIFY(b.compare(0, a.size(), a) != 0);
            QCOMPARE(a + code(INT32_MAX) < b + code(INT32_MIN), i < j);
        }
    }
}

void TestMailDirectory::firstRunWritesDefaultSettings() {
    const std::string start = Make("start");
    MailDirectory md(path_, list_, start);
    list_.rows.push_back({"9999", "", "", "", ""});  // no scan: the list is not touched
    md.ReadStartupSettings();
    QCOMPARE(Q(ReadBytes(start + "/KORVEL.INI")), kDefaultLine);
    QCOMPARE(Q(path_.Text()), B("C:\\MERIDIAN\\MAIL\\"));
    QCOMPARE(Numbers(list_), QByteArrayList{"9999"});
    QCOMPARE(EntryNames(start), QStringList{"KORVEL.INI"});
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(start));
}

void TestMailDirectory::startupReadsFirstLineAndScans_data() {
    QTest::addColumn<QByteArray>("settingsName");
    QTest::addColumn<QByteArray>("after");  // what follows the path in the file
    QTest::addColumn<bool>("emptyLine");
    QTest::newRow("one line") << B("KORVEL.INI") << B("\r\n") << false;
    QTest::newRow("three lines") << B("KORVEL.INI") << B("\r\nD:\\OTHER\r\nthird\r\n") << false;
    QTest::newRow("no line end") << B("KORVEL.INI") << B("") << false;
    QTest::newRow("lower-case name") << B("korvel.ini") << B("\r\n") << false;
    QTest::newRow("empty file") << B("KORVEL.INI") << B("") << true;
    QTest::newRow("empty first line") << B("KORVEL.INI") << B("\r\nsecond\r\n") << true;
    // Written by an editor on this system.
    QTest::newRow("bare LF") << B("KORVEL.INI") << B("\n") << false;
    QTest::newRow("lines ending in LF") << B("KORVEL.INI") << B("\nD:\\OTHER\nthird\n") << false;
    QTest::newRow("empty first line, LF") << B("KORVEL.INI") << B("\nsecond\n") << true;
    QTest::newRow("0x1A ends the path") << B("KORVEL.INI") << B("\x1a\r\njunk") << false;
}

void TestMailDirectory::startupReadsFirstLineAndScans() {
    QFETCH(QByteArray, settingsName);
    QFETCH(QByteArray, after);
    QFETCH(bool, emptyLine);
    const std::string start = Make("start");
    const std::string mail = Make("mail");
    WriteBytes(mail + "/0001.msg", Message("Aldric", "In the mail directory"));
    WriteBytes(start + "/0005.msg", Message("Esk", "In the start directory"));
    const std::string content = (emptyLine ? "" : mail + "/") + S(after);
    WriteBytes(start + "/" + S(settingsName), content);

    MailDirectory md(path_, list_, start);
    md.ReadStartupSettings();
    // An empty first line scans the start directory itself.
    const std::string listed = emptyLine ? start : mail;
    QCOMPARE(Numbers(list_), QByteArrayList{emptyLine ? "0005" : "0001"});
    QCOMPARE(Q(path_.Text()), Q(listed));
    QCOMPARE(Q(ReadBytes(start + "/" + S(settingsName))), Q(content));  // read only

    // Saving replaces the file by the single normalised line, and leaves the
    // listed directory the current one.
    md.SaveMailDirectory();
    QCOMPARE(Q(ReadBytes(start + "/" + S(settingsName))), Q(listed + "\r\n"));
    QCOMPARE(EntryNames(start), (QStringList{"0005.msg", QString::fromLatin1(settingsName)}));
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(listed));
}

void TestMailDirectory::startupScanErrorWritesNothing() {
    const std::string start = Make("start");
    const std::string mail = Make("mail");
    WriteBytes(mail + "/0001.msg", Message("Aldric", "First"));
    MakeDirectory(mail + "/0009.msg");
    const std::string settings = mail + "/\r\nsecond line\r\n";
    WriteBytes(start + "/KORVEL.INI", settings);

    MailDirectory md(path_, list_, start);
    try {
        md.ReadStartupSettings();
        QFAIL("no error");
    } catch (const IoError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("File access denied"));
    }
    QCOMPARE(Q(path_.Text()), Q(mail + "/"));  // the loaded path, not the default
    QCOMPARE(Q(ReadBytes(start + "/KORVEL.INI")), Q(settings));
    QCOMPARE(EntryNames(mail), (QStringList{"0001.msg", "0009.msg"}));
    QCOMPARE(list_.rows.back(), TMessageSummary{});

    // The settings file stays the one in the start directory.
    path_.SetText("D:\\NEXT");
    md.SaveMailDirectory();
    QCOMPARE(Q(ReadBytes(start + "/KORVEL.INI")), B("D:\\NEXT\r\n"));
    QCOMPARE(EntryNames(mail), (QStringList{"0001.msg", "0009.msg"}));
}

void TestMailDirectory::startupLeavesUnreadableSettingsAlone_data() {
    QTest::addColumn<MakeEntry>("settings");     // made at KORVEL.INI in the start directory
    QTest::addColumn<DropRights>("dropRights");  // unreadable by an ordinary user's rights only
    QTest::addColumn<QString>("error");
    QTest::newRow("directory") << MakeEntry(MakeEmptyDirectory) << DropRights()
                               << "File access denied";
    QTest::newRow("directory in lower case") << MakeEntry([](const std::string& settings) {
        return MakeEmptyDirectory(settings.substr(0, settings.rfind('/')) + "/korvel.ini");
    }) << DropRights() << "File access denied";
    AddPlatformSettingsRows();
}

void TestMailDirectory::startupLeavesUnreadableSettingsAlone() {
    // A settings file that is there but cannot be read may still hold the
    // saved path: it is never replaced by the default one.
    QFETCH(MakeEntry, settings);
    QFETCH(DropRights, dropRights);
    QFETCH(QString, error);
    const std::string start = Make("start");
    QVERIFY(settings(start + "/KORVEL.INI"));
    WriteBytes(start + "/0001.msg", Message("Aldric", "Not to be listed"));
    const DiskSnapshot before = TakeSnapshot(start);

    MailDirectory md(path_, list_, start);
    list_.rows.push_back({"9999", "", "", "", ""});  // no scan: the list is not touched
    if (dropRights && !dropRights(start))
        QSKIP("running as root without the right to drop file access rights");
    const QString thrown = ErrorText([&] { md.ReadStartupSettings(); });
    ActAsSelf();
    LetGo(settings);
    QCOMPARE(thrown, error);
    QCOMPARE(Q(path_.Text()), B("C:\\MERIDIAN\\MAIL\\"));
    QCOMPARE(Numbers(list_), QByteArrayList{"9999"});
    // Everything in the start directory stays as it was, the unreadable
    // settings file's bytes included (same size, never written).
    QCOMPARE(DescribeDifferences(before, TakeSnapshot(start)), std::string());
    QVERIFY(!md.ListedDirectory().IsOpen());
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(start));
}

void TestMailDirectory::saveWritesPathInStartDirectory() {
    const std::string start = Make("start");
    const std::string mail = Make(NameBeyondAscii());  // bytes stored unconverted
    MailDirectory md(path_, list_, start);
    path_.SetText(mail + "/");
    md.ScanMailDirectory();
    md.SaveMailDirectory();
    QCOMPARE(Q(ReadBytes(start + "/KORVEL.INI")), Q(mail + "\r\n"));
    QCOMPARE(EntryNames(mail), QStringList{});
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(mail));  // Save changed no directory

    path_.SetText("C:\\MERIDIAN\\MAIL\\");  // a typed path is saved as it stands
    md.SaveMailDirectory();
    QCOMPARE(Q(ReadBytes(start + "/KORVEL.INI")), kDefaultLine);
}

void TestMailDirectory::saveWithEmptyPathFails() {
    const std::string start = Make("start");
    WriteBytes(start + "/KORVEL.INI", "old\r\n");
    MailDirectory md(path_, list_, start);
    try {
        md.SaveMailDirectory();
        QFAIL("no error");
    } catch (const GeneralError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("Type the path that you would like saved"));
    }
    QCOMPARE(Q(ReadBytes(start + "/KORVEL.INI")), B("old\r\n"));
}

void TestMailDirectory::loadStaysInStartDirectory_data() {
    // What is typed after Load, the directory the scan then lists ({start},
    // {mail}, {root}: the directories of the test) and the number it shows.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QByteArray>("number");
    QTest::newRow("missing directory") << "{root}/missing"
                                       << "{start}" << B("0002");
    QTest::newRow("a file, not a directory") << "{mail}/0001.msg"
                                             << "{start}" << B("0002");
    QTest::newRow("empty path") << ""
                                << "{start}" << B("0002");
    QTest::newRow("relative path") << "sub"
                                   << "{start}/sub" << B("0003");
    QTest::newRow("the mail directory") << "{mail}"
                                        << "{mail}" << B("0001");
}

void TestMailDirectory::loadStaysInStartDirectory() {
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    QFETCH(QByteArray, number);
    const std::string start = Make("start");
    const std::string mail = Make("mail");
    WriteBytes(start + "/KORVEL.INI", "D:\\SAVED\\MAIL\r\nmore\r\n");
    WriteBytes(start + "/0002.msg", Message("Brisa", "In the start directory"));
    WriteBytes(Make("start/sub") + "/0003.msg", Message("Corwin", "Below the start directory"));
    WriteBytes(mail + "/0001.msg", Message("Aldric", "First"));
    const auto expand = [&](QString text) {
        return Native(text.replace("{root}", QString::fromStdString(root_))
                          .replace("{start}", QString::fromStdString(start))
                          .replace("{mail}", QString::fromStdString(mail))
                          .toStdString());
    };
    MailDirectory md(path_, list_, start);
    md.ReadStartupSettings();  // scans the start directory: the saved path is missing here
    path_.SetText(mail);
    md.ScanMailDirectory();

    md.LoadMailDirectory();
    QCOMPARE(Q(path_.Text()), B("D:\\SAVED\\MAIL"));
    QCOMPARE(Numbers(list_), QByteArrayList{"0001"});  // no scan
    QVERIFY(Holds(md.ListedDirectory(), mail));        // showing and deleting still find it

    // The next scan starts from the start directory.
    path_.SetText(expand(typed));
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), QByteArrayList{number});
    QCOMPARE(Q(path_.Text()), Q(expand(listed)));
    QVERIFY(Holds(md.ListedDirectory(), expand(listed)));
}

void TestMailDirectory::loadWithoutSettingsFile() {
    const std::string start = Make("start");
    const std::string mail = Make("mail");
    MailDirectory md(path_, list_, start);
    path_.SetText(mail);
    md.ScanMailDirectory();
    path_.SetText("typed");
    try {
        md.LoadMailDirectory();
        QFAIL("no error");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), 2);
        QCOMPARE(QString::fromUtf8(e.what()), QString("File not found"));
    }
    QCOMPARE(Q(path_.Text()), B("typed"));
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(start));  // changed to all the same
}
