// Showing a message from a mail directory that holds things a mail directory
// should not: special files under a message name, files that vanish or lose
// their read permission, huge files, endless lines and odd contents. Each
// must give the pane text or a clear error, never a crash or a hang, and must
// leave everything on disk as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include <functional>
#include <string>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "reading/message_loader.h"
#include "reading/message_text.h"
#include "reading/print_buffer.h"
#include "support/disk_snapshot.h"
#include "support/mail_fixture_posix.h"

using namespace korvel;
using namespace korvel::test;

Q_DECLARE_METATYPE(std::string)

namespace {

constexpr char kTooLarge[] = "Text exceeds memo capacity";
constexpr char kCannotOpen[] = "Cannot open file 0009.msg";

// The pane text of the file `fileName` in `directory` (opened as a scan
// holds it), or the error text.
struct Shown {
    QString text;
    QString error;
};
Shown Show(const DirectoryHandle& directory, const std::string& fileName = "0009.msg") {
    Shown shown;
    try {
        shown.text = LoadMessageForPane(directory, fileName);
    } catch (const GeneralError& e) {
        shown.error = QString::fromStdString(e.what());
    }
    return shown;
}

// Words of five characters and a space, `size` bytes in all.
std::string Words(std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() < size) text += (text.size() % 6 == 5) ? ' ' : 'w';
    return text;
}

}  // namespace

class HostileDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ActAsSelf(); }

    // A message name that is no regular file cannot be shown: the error
    // names the file, nothing waits on a FIFO or reads a device.
    void specialEntry_data() {
        QTest::addColumn<MakeEntry>("make");
        QTest::newRow("directory") << MakeEntry(MakeDirectoryWithAMessage);
        QTest::newRow("dangling") << LinkTo("nowhere.txt");
        QTest::newRow("loop") << LinkLoopThrough("loop.txt");
        QTest::newRow("linkdir") << LinkTo(".");
        QTest::newRow("zero") << LinkTo("/dev/zero");
        QTest::newRow("fifo") << MakeEntry(MakeFifo);
        QTest::newRow("socket") << MakeEntry(MakeSocketFile);
    }
    void specialEntry() {
        QFETCH(MakeEntry, make);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        if (!make(mail.PathOf("0009.msg"))) QSKIP("this kind of entry cannot be made here");
        const DiskSnapshot before = TakeSnapshot(mail.Path());
        FifoWatchdog watchdog(mail.PathOf("0009.msg"));  // should the entry be a FIFO
        const Shown shown = Show(DirectoryHandle::Open(mail.Path()));
        QVERIFY2(!watchdog.Stop(), "showing the message blocked on the entry");
        QCOMPARE(shown.error, QString(kCannotOpen));
        QCOMPARE(DescribeDifferences(before, TakeSnapshot(mail.Path())), std::string());
    }

    // A message listed by a scan that has gone, or can no longer be read,
    // when it is clicked.
    void goneOrUnreadable_data() {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("deleted") << false;
        QTest::newRow("read permission taken away") << true;
    }
    void goneOrUnreadable() {
        QFETCH(bool, unreadable);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        QVERIFY(::chmod(mail.Path().c_str(), 0755) == 0);
        mail.Write("0009.msg", Message("Brief", "Visit"));
        if (unreadable) {
            QVERIFY(::chmod(mail.PathOf("0009.msg").c_str(), 0) == 0);
        } else {
            QVERIFY(::unlink(mail.PathOf("0009.msg").c_str()) == 0);
        }
        const DiskSnapshot before = TakeSnapshot(mail.Path());
        const DirectoryHandle listed = DirectoryHandle::Open(mail.Path());
        if (unreadable && !ActAsOrdinaryUser())
            QSKIP("running as root without the right to drop file access rights");
        const Shown shown = Show(listed);
        ActAsSelf();
        QCOMPARE(shown.error, QString(kCannotOpen));
        QCOMPARE(DescribeDifferences(before, TakeSnapshot(mail.Path())), std::string());
    }

    // The listed directory is renamed after the scan and another one takes
    // its old name: a click still shows the listed message, not the
    // newcomer; once the listed directory is removed, nothing is shown.
    void listedDirectoryMovedOrGone() {
        MailFixture parent;
        QVERIFY(parent.IsValid());
        const std::string listedPath = parent.PathOf("mail");
        QVERIFY(::mkdir(listedPath.c_str(), 0755) == 0);
        parent.Write("mail/0009.msg", "Listed");
        const DirectoryHandle listed = DirectoryHandle::Open(listedPath);

        QVERIFY(::rename(listedPath.c_str(), parent.PathOf("moved").c_str()) == 0);
        QVERIFY(::mkdir(listedPath.c_str(), 0755) == 0);
        parent.Write("mail/0009.msg", "Newcomer");
        QCOMPARE(Show(listed).text, "Listed");

        QVERIFY(::unlink(parent.PathOf("moved/0009.msg").c_str()) == 0);
        QVERIFY(::rmdir(parent.PathOf("moved").c_str()) == 0);
        QCOMPARE(Show(listed).error, QString(kCannotOpen));
    }

    // Contents: huge files are refused without being read whole, and so is
    // a run of characters too long to lay out in time; odd small files show
    // as their rules say.
    void content_data() {
        QTest::addColumn<std::string>("name");
        QTest::addColumn<std::string>("asked");  // the file name the row gives
        QTest::addColumn<WriteMessage>("write");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const std::string plain = "0009.msg";
        const std::string& n = plain;
        const std::string words = Words(kMemoCapacityBytes);
        const std::string run = "a " + std::string(kLongestUnbrokenRun, 'R') + " b";
        QTest::newRow("200 MiB sparse")
            << plain << n << WriteMessage([](const MailFixture& mail, const std::string& name) {
                   mail.WriteSparse(name, Message("Sparse", "Holes"), 200LL << 20);
               })
            << QString() << kTooLarge;
        QTest::newRow("one 10 MiB line")
            << plain << n << Writes(std::string(10 << 20, 'L')) << QString() << kTooLarge;
        QTest::newRow("1 MiB of words")
            << plain << n << Writes(words) << QString::fromLatin1(words) << QString();
        QTest::newRow("1 MiB and a byte")
            << plain << n << Writes(Words(kMemoCapacityBytes + 1)) << QString() << kTooLarge;
        QTest::newRow("longest unbroken run")
            << plain << n << Writes(run) << QString::fromLatin1(run) << QString();
        QTest::newRow("unbroken run a byte longer")
            << plain << n << Writes("a " + std::string(kLongestUnbrokenRun + 1, 'R') + " b")
            << QString() << kTooLarge;
        QTest::newRow("0 bytes") << plain << n << Writes("") << "" << QString();
        QTest::newRow("only 0x1A") << plain << n << Writes("\x1a\x1a\x1a") << "^Z^Z^Z" << QString();
        QTest::newRow("only NUL") << plain << n << Writes(std::string(4096, '\0')) << ""
                                  << QString();
        QTest::newRow("only CR") << plain << n << Writes("\r\r\r") << "\n\n\n" << QString();
        QTest::newRow("upper-case name")
            << std::string("0009.MSG") << n << Writes("Hello") << "Hello" << QString();
        QTest::newRow("name of invalid UTF-8")
            << std::string("\xff\xfe\xfd\xfc.msg") << std::string("\xff\xfe\xfd\xfc.msg")
            << Writes("Hello") << "Hello" << QString();
    }
    void content() {
        QFETCH(std::string, name);
        QFETCH(std::string, asked);
        QFETCH(WriteMessage, write);
        QFETCH(QString, text);
        QFETCH(QString, error);
        MailFixture mail;
        QVERIFY(mail.IsValid());
        write(mail, name);

        const DiskSnapshot before = TakeSnapshot(mail.Path());
        const Shown shown = Show(DirectoryHandle::Open(mail.Path()), asked);
        QCOMPARE(shown.error, error);
        QCOMPARE(shown.text, text);
        QCOMPARE(DescribeDifferences(before, TakeSnapshot(mail.Path())), std::string());

        // What the pane takes, the print buffer takes too: every line of it
        // comes back whole from the buffer's entries.
        if (error.isEmpty() && !text.isEmpty()) {
            const QStringList lines = text.split(QChar(u'\n'));
            const QStringList entries = WrapToBufferWidth(lines);
            QVERIFY(entries.size() >= lines.size());
            QCOMPARE(entries.join(QString()), lines.join(QString()));
        }
    }
};

QTEST_MAIN(HostileDisplayTest)
#include "hostile_display_test.moc"
