// Export cases of POSIX systems: names that differ in letter case alone,
// symbolic links, and the seam in front of write(2).

#include <unistd.h>

#include <QTest>

#include <cerrno>

#include "support/write_fault.h"
#include "tst_cli_export.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// A text file's place taken by a link to a file outside the folder.
bool ALinkPlanted(const std::string& out) {
    WriteBytes(JoinPath(out, "outside.txt"), "not Korvel's");
    MakeDirectory(JoinPath(out, "text"));
    // A link's target is resolved from the link's own folder, so "../outside.txt" seen from text/
    // is the file written above. Where no link can be made, the false result fails the test at
    // once.
    return ::symlink("../outside.txt", JoinPath(out, "text/0006.txt").c_str()) == 0;
}

}  // namespace

// Fills the table that refusals_data() has begun and relies on its columns, so each row gives the
// same six values in the same order. "@" stands for the output folder here too.
void korvel::test::AddSystemRefusals() {
    QTest::newRow("letters whose names differ in case alone")
        << MakeEntry([](const std::string& out) {
               MakeDirectory(JoinPath(out, "twins"));
               WriteBytes(JoinPath(out, "twins/0021.msg"), "the first\r\n");
               WriteBytes(JoinPath(out, "twins/0021.MSG"), "the second\r\n");
               return true;
           })
        << QStringList{"--dir", "twins", "--text", "text", "0021.msg", "0021.MSG"} << 0 << QString()
        << "2 letters exported to @/text\n"
        << Check([](const std::string& out) {
               // Both letters would become 0021.txt. One gets that name and the other keeps its
               // whole name in front of ".txt", so neither overwrites the other. The capital "M"
               // sorts before the small "t".
               QCOMPARE(EntryNames(JoinPath(out, "text")),
                        (QStringList{"0021.MSG.txt", "0021.txt"}));
               QCOMPARE(ReadBytes(JoinPath(out, "text/0021.txt")), "the first\n");
               QCOMPARE(ReadBytes(JoinPath(out, "text/0021.MSG.txt")), "the second\n");
           });
    QTest::newRow("a link planted in the folder")
        << MakeEntry(ALinkPlanted) << QStringList{"--text", "text", "6"} << 1
        << "korvel-cli: @/text/0006.txt: File exists (give --force to replace it)\n"
        << QString() << Check([](const std::string& out) {
               // Writing through the link would have changed this file outside the folder; the
               // link itself counts as a file that is there.
               QCOMPARE(ReadBytes(JoinPath(out, "outside.txt")), "not Korvel's");
           });
    QTest::newRow("a link planted, --force")
        << MakeEntry(ALinkPlanted) << QStringList{"--text", "text", "--force", "6"} << 0
        << QString() << "1 letter exported to @/text\n"
        << Check([](const std::string& out) {
               // --force replaces the link, not what it points to: the file outside keeps its
               // text, and 0006.txt is a regular file with the letter afterwards.
               QCOMPARE(ReadBytes(JoinPath(out, "outside.txt")), "not Korvel's");
               QVERIFY(!std::filesystem::is_symlink(FsPath(JoinPath(out, "text/0006.txt"))));
               QVERIFY(ReadBytes(JoinPath(out, "text/0006.txt")).starts_with("From: S"));
           });
}

// The mbox is missing afterwards, whereas the folders made for text files and for a Maildir stay,
// empty. A Maildir's message names the folder, not one of the files in it.
void TestCliExport::aFullDiskEndsTheExport_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");  // "@" for the output folder
    QTest::addColumn<QStringList>("written");
    QTest::newRow("mbox") << QStringList{"--mbox", "letters.mbox"}
                          << "korvel-cli: @/letters.mbox: Disk full\n"
                          << QStringList{};
    QTest::newRow("text") << QStringList{"--text", "text"}
                          << "korvel-cli: @/text/0001.txt: Disk full\n"
                          << QStringList{"text"};
    QTest::newRow("Maildir") << QStringList{"--maildir", "Mail"}
                             << "korvel-cli: @/Mail: Disk full\n"
                             << QStringList{"Mail"};
}

// The first write that fails ends the export with one message, and leaves
// no mbox and no temporary file.
void TestCliExport::aFullDiskEndsTheExport() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    QFETCH(QStringList, written);
    CliRun run;
    {
        // The fault object lives only in this block, so it is gone before the checks below; run is
        // declared outside to outlive it.
        const WriteFault fault(1, ENOSPC);
        run = Export(arguments);
    }
    QCOMPARE(run.status, 1);
    QCOMPARE(QString::fromUtf8(run.err), err.replace(u'@', PathAsText(out_->Path())));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(EntryNames(out_->Path()), written);
    // Each row makes only some of these folders, so those that are not there are passed over; one
    // that is there must be empty, tmp/ included.
    for (const char* folder : {"text", "Mail/cur", "Mail/new", "Mail/tmp"})
        if (Exists(out_->PathOf(folder))) QCOMPARE(EntryNames(out_->PathOf(folder)), QStringList{});
}
