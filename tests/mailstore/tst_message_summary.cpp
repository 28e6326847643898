// The header reader: which bytes of a message file end up in a list row.

#include <QTest>
#include <filesystem>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/message_summary.h"
#include "summary_rows.h"
#include "support/fixture.h"
#include "support/rows.h"

using namespace korvel;
using namespace korvel::test;

// Puts one file or other entry at a time into a temporary directory, has ReadRow read it by name,
// and compares the row, or the IoError, with what the data table expects. File contents and names
// travel as QByteArray, so that NULs and bytes that are not UTF-8 can stand in a table. The tables
// for names and failures end with rows from functions that differ by platform; those rows have to
// keep to the columns set up here, in order and type.
class TestMessageSummary : public QObject {
    Q_OBJECT

private slots:
    // QTest pairs the slots by name: readsFields_data fills the table once, then readsFields runs
    // once for each of its rows.
    void readsFields_data();
    void readsFields();
    void numberComesFromTheListedName_data();
    void numberComesFromTheListedName();
    void failuresAreIoErrors_data();
    void failuresAreIoErrors();

private:
    // Lives as long as the test object, so an entry stays there for later rows and functions
    // unless it is overwritten or removed.
    QTemporaryDir dir_;
};

void TestMessageSummary::readsFields_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("subject");
    QTest::addColumn<QByteArray>("date");

    QTest::newRow("game layout") << Q(Message("Brannoc the Grey", "Grain for the winter"))
                                 << B("Brannoc the Grey") << B("Grain for the winter")
                                 << B("Dec 14, 2026 05:12");
    QTest::newRow("only two lines")
        << B("From: Ilse\r\nTo: Oswin\r\n") << B("Ilse") << B("") << B("");
    QTest::newRow("empty file") << B("") << B("") << B("") << B("");
    QTest::newRow("line 1 of six characters")
        << B("From: \r\n\r\nSubject: x\r\n") << B("") << B("x") << B("");
    QTest::newRow("line 1 shorter than six") << B("From\r\n") << B("") << B("") << B("");
    QTest::newRow("sender of 60 cut to 50")
        << Q("From: " + std::string(50, 'a') + std::string(10, 'b') + "\r\n")
        << Q(std::string(50, 'a')) << B("") << B("");
    QTest::newRow("subject of 51 cut to 50")
        << Q("\r\n\r\nSubject: " + std::string(51, 's') + "\r\n") << B("")
        << Q(std::string(50, 's')) << B("");
    // "Date: Mon " takes ten bytes and the next 18 are kept, so " and more" is dropped. The two
    // rows after this one end within those 18 bytes and right before them.
    QTest::newRow("date line of 40") << B("\r\n\r\n\r\nDate: Mon Dec 14, 2026 05:12 and more\r\n")
                                     << B("") << B("") << B("Dec 14, 2026 05:12");
    QTest::newRow("date line of 20")
        << B("\r\n\r\n\r\nDate: Mon Dec 14, 20") << B("") << B("") << B("Dec 14, 20");
    QTest::newRow("date line of 10") << B("\r\n\r\n\r\nDate: Mon ") << B("") << B("") << B("");
    QTest::newRow("bare line feeds stay in line 1")
        << B("From: Ilse\nTo: Oswin\nSubject: Hi\n") << B("Ilse\nTo: Oswin\nSubject: Hi\n") << B("")
        << B("");
    QTest::newRow("bare carriage returns end lines")
        << B("From: Ilse\rTo\rSubject: Hi\rDate: Mon Dec 14, 2026 05:12\r") << B("Ilse") << B("Hi")
        << B("Dec 14, 2026 05:12");
    QTest::newRow("only the first LF after CR is skipped")
        << B("From: Ilse\r\nTo\r\n\nSubject: Hi\r\n") << B("Ilse") << B(" Hi") << B("");
    QTest::newRow("LF before CR belongs to the line")
        << B("From: Ilse\n\r\r\nSubject: Hi\r\n") << B("Ilse\n") << B("Hi") << B("");
    QTest::newRow("0x1A in line 2 ends the text")
        << B("From: Ilse\r\nTo: \x1a Oswin\r\nSubject: Hi\r\nDate: Mon Dec 14, 2026 05:12\r\n")
        << B("Ilse") << B("") << B("");
    QTest::newRow("NUL ends sender and subject")
        << B("From: Il\0se\r\n\r\nSubject: \0Hi\r\n") << B("Il") << B("") << B("");
    // The date keeps all its 18 bytes, NUL included. The literal is split after \0 because \014
    // would be read as a single octal escape.
    QTest::newRow("NUL stays in the date") << B("\r\n\r\n\r\nDate: Mon Dec\0"
                                                "14, 2026 05:12\r\n")
                                           << B("") << B("")
                                           << B("Dec\0"
                                                "14, 2026 05:12");
    QTest::newRow("8-bit bytes unchanged")
        << B("From: Aur\xe9lie \x80\x81\r\n") << B("Aur\xe9lie \x80\x81") << B("") << B("");
    // A CR as the last byte of one read and its LF as the first of the next.
    QTest::newRow("CR LF across a read boundary")
        << Q("From: " + std::string(4089, 'x') + "\r\nTo\r\nSubject: Hi\r\n")
        << Q(std::string(50, 'x')) << B("Hi") << B("");
    QTest::newRow("line of one megabyte")
        << Q("From: " + std::string(1 << 20, 'y') +
             "\r\nTo\r\nSubject: Hi\r\nDate: Mon Dec 14, 2026 05:12\r\n")
        << Q(std::string(50, 'y')) << B("Hi") << B("Dec 14, 2026 05:12");
}

void TestMessageSummary::readsFields() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, subject);
    QFETCH(QByteArray, date);
    const std::string dir = RealPath(dir_);
    // Each row writes 0042.msg anew, so number and file name stay fixed while the header fields
    // vary.
    WriteBytes(dir + "/0042.msg", S(content));

    const TMessageSummary summary = ReadRow(DirectoryHandle::Open(dir), "0042.msg");
    QCOMPARE(Q(summary.Number), B("0042"));
    QCOMPARE(Q(summary.FileName), B("0042.msg"));
    QCOMPARE(Q(summary.From), from);
    QCOMPARE(Q(summary.Subject), subject);
    QCOMPARE(Q(summary.Date), date);
}

// The number is the first four characters of the whole name, extension included: "7.msg" gives
// "7.ms".
void TestMessageSummary::numberComesFromTheListedName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("number");
    QTest::newRow("four digits") << B("0042.msg") << B("0042");
    QTest::newRow("upper case kept") << B("ABCD.MSG") << B("ABCD");
    QTest::newRow("short name") << B("ab.msg") << B("ab.m");
    QTest::newRow("one digit") << B("7.msg") << B("7.ms");
    QTest::newRow("five digits") << B("12345.msg") << B("1234");
    // Characters, not bytes: a character of the name is never cut in half.
    QTest::newRow("two-byte character") << B("\xc3\xa9"
                                             "123.msg")
                                        << B("\xc3\xa9"
                                             "123");
    // Two characters of four bytes each and "ab" make four characters in ten bytes. The literal is
    // split because the hex escape would take in "ab" as further digits.
    QTest::newRow("four-byte characters") << B("\xf0\x9f\x93\xa7\xf0\x9f\x93\xa7"
                                               "ab.msg")
                                          << B("\xf0\x9f\x93\xa7\xf0\x9f\x93\xa7"
                                               "ab");
    // Has to follow the addColumn calls, since newRow needs the columns in place.
    AddPlatformNameRows();
}

void TestMessageSummary::numberComesFromTheListedName() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, number);
    const std::string dir = RealPath(dir_);
    WriteBytes(dir + "/" + S(name), "From: Ilse\r\n");
    const TMessageSummary summary = ReadRow(DirectoryHandle::Open(dir), S(name));
    QCOMPARE(Q(summary.Number), number);
    QCOMPARE(Q(summary.FileName), name);
    QCOMPARE(Q(MessageNumber(S(name))), number);
    // Names that are not valid UTF-8 are beyond QTemporaryDir's clean-up.
    QVERIFY(std::filesystem::remove(FsPath(dir + "/" + S(name))));
}

// An empty DropRights leaves the test's own rights in force. Makers are wrapped in MakeEntry
// because QTest checks each value against the type of its column; a plain string literal is stored
// as a QString, which fits the text column.
void TestMessageSummary::failuresAreIoErrors_data() {
    QTest::addColumn<MakeEntry>("make");         // what stands at 0009.msg
    QTest::addColumn<DropRights>("dropRights");  // unreadable by an ordinary user's rights only
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << MakeEntry(MakeNothing) << DropRights() << 2 << "File not found";
    QTest::newRow("directory") << MakeEntry(MakeEmptyDirectory) << DropRights() << 5
                               << "File access denied";
    AddPlatformFailureRows();
}

void TestMessageSummary::failuresAreIoErrors() {
    QFETCH(MakeEntry, make);
    QFETCH(DropRights, dropRights);
    QFETCH(int, code);
    QFETCH(QString, text);
    const std::string dir = RealPath(dir_);
    const std::string path = dir + "/0009.msg";
    QVERIFY(make(path));
    // Rights are dropped only after the entry has been made, so that just the opening and reading
    // below run under the lowered ones.
    if (dropRights && !dropRights(dir))
        QSKIP("running as root without the right to drop file access rights");

    // Stays 0 when nothing is thrown, which matches no expected code, so a read that succeeds
    // fails the test.
    int thrown = 0;
    QString thrownText;
    try {
        ReadRow(DirectoryHandle::Open(dir), "0009.msg");
    } catch (const IoError& e) {
        thrown = e.Code();
        thrownText = QString::fromUtf8(e.what());
    }
    // Comes before the comparisons because a failing QCOMPARE returns at once, and later rows
    // would then run with the lowered rights.
    ActAsSelf();
    LetGo(make);
    QCOMPARE(thrown, code);
    QCOMPARE(thrownText, text);
    std::error_code error;
    // Clears the name for the next row. The overload with an error code does not throw when the
    // removal fails.
    std::filesystem::remove(FsPath(path), error);
}

QTEST_GUILESS_MAIN(TestMessageSummary)
#include "tst_message_summary.moc"
