// korvel-cli archive: an mbox or a Maildir that only grows, whatever leaves
// the mail directory or a mail program does to the archive meanwhile, read
// back by Python's mail parser and mblaze.

#include <QTest>

#include <functional>

#include "mail_read_back.h"
#include "tst_cli_archive.h"

using namespace korvel;
using namespace korvel::test;

namespace {

Letters FiveLetters() {
    return {
        {"0001.msg", Letter("Aldric Thornwood", "Welcome to the Ember Coast")},
        {"0006.msg", Letter("S\xE9verine d'Aubrac", "Caf\xE9", "Fri Dec 18, 2026 10:45",
                            "From the harbour,\r\n>From me\r\n")},
        {"0007.msg", "no header block here\r\n"},
        {"0008.msg", Letter("Harbour Watch", "Storm")},
        {"0009.msg", Letter("Quartermaster Brede", "Rope")},
    };
}

const QStringList kFiveFiles{"0001.msg", "0006.msg", "0007.msg", "0008.msg", "0009.msg"};

// What happens between two runs: to the mail directory, or to the archive
// `archive` by a mail program. (WriteMessage's type, whose metatype it
// shares.)
using Change = std::function<void(const MailFixture& mail, const std::string& archive)>;

void NoChange(const MailFixture&, const std::string&) {}

void LettersLeave(const MailFixture& mail, const std::string&) {
    std::filesystem::remove(FsPath(mail.PathOf("0001.msg")));
    std::filesystem::remove(FsPath(mail.PathOf("0006.msg")));
}

void LetterEdited(const MailFixture& mail, const std::string&) {
    mail.Write("0007.msg", "no header block here\r\nand a line more\r\n");
}

void LetterArrives(const MailFixture& mail, const std::string&) {
    mail.Write("0010.msg", S(Letter("Aldric Thornwood", "Again")));
}

// As a mail program that filed other mail into the same mbox would: ahead
// of this program's messages, others whose IDs also start with 32
// hexadecimal digits but end in more ways than the archive keeps compact.
void OtherMailFirst(const MailFixture&, const std::string& archive) {
    std::string other;
    for (int i = 0; i < 17; ++i) {
        const std::string n = std::to_string(i);
        other +=
            "From someone@example.org Thu Jan  1 00:00:00 2026\n"
            "From: someone@example.org\nTo: player@example.org\n"
            "Date: Thu, 01 Jan 2026 00:00:00 +0000\nMessage-ID: <";
        other.append(32, "0123456789abcdef"[i % 16]);
        other += ".other";
        other += n;
        other += "@example.org>\nSubject: other mail ";
        other += n;
        other += "\n\nA body.\n\n";
    }
    WriteBytes(archive, other + ReadBytes(archive));
}

// As neomutt and mblaze's mflag do: seen and flagged (":2,S" becomes
// ":2,FS"), and one message moved back into new/ without its flags.
void FlagsChanged(const MailFixture&, const std::string& archive) {
    const QString seen = QString(QChar::fromLatin1(MaildirInfoSeparator())) + "2,S";
    const std::string cur = JoinPath(archive, "cur");
    bool first = true;
    for (const QString& name : EntryNames(cur)) {
        const QString unique = name.chopped(seen.size());
        const std::string from = JoinPath(cur, name.toStdString());
        if (first) {
            std::filesystem::rename(
                FsPath(from), FsPath(JoinPath(JoinPath(archive, "new"), unique.toStdString())));
            first = false;
        } else {
            std::filesystem::rename(
                FsPath(from),
                FsPath(JoinPath(
                    cur,
                    (unique + QChar::fromLatin1(MaildirInfoSeparator()) + "2,FS").toStdString())));
        }
    }
}

// Every entry of the Maildir's cur/ and new/, as "cur/NAME".
QStringList MaildirEntries(const std::string& maildir) {
    QStringList entries;
    for (const char* sub : {"cur", "new"})
        for (const QString& name : EntryNames(JoinPath(maildir, sub)))
            entries << QString::fromLatin1(sub) + u'/' + name;
    return entries;
}

}  // namespace

void TestCliArchive::init() {
    mail_ = std::make_unique<MailFixture>();
    out_ = std::make_unique<MailFixture>();
    QVERIFY(mail_->IsValid() && out_->IsValid());
    WriteLetters(*mail_, FiveLetters());
}

void TestCliArchive::cleanup() {
    mail_.reset();
    out_.reset();
}

CliRun TestCliArchive::Archive(const QStringList& arguments) const {
    return RunCliOn(mail_->Path(), QStringList{"archive"} + arguments, out_->Path());
}

void TestCliArchive::grows_data() {
    QTest::addColumn<QString>("kind");  // the archive's option and read_mail.py's kind
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("second");  // the second run's output, "@" for the archive
    QTest::addColumn<QStringList>("files");

    for (const QString kind : {"mbox", "maildir"}) {
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", qPrintable(kind), name);
        };
        row("twice in a row") << kind << Change(NoChange)
                              << "0 letters added to @ (5 already there)" << kFiveFiles;
        row("after letters left the directory")
            << kind << Change(LettersLeave) << "0 letters added to @ (3 already there)"
            << kFiveFiles;
        row("an edited letter") << kind << Change(LetterEdited)
                                << "1 letter added to @ (4 already there)"
                                << kFiveFiles + QStringList{"0007.msg"};
        row("a new letter") << kind << Change(LetterArrives)
                            << "1 letter added to @ (5 already there)"
                            << kFiveFiles + QStringList{"0010.msg"};
    }
    QTest::newRow("mbox, other mail ahead of it")
        << "mbox" << Change(OtherMailFirst) << "0 letters added to @ (5 already there)"
        << kFiveFiles + QStringList(17, "None");
    QTest::newRow("maildir, flags changed by a mail program")
        << "maildir" << Change(FlagsChanged) << "0 letters added to @ (5 already there)"
        << kFiveFiles;
}

// The first run makes the archive; the second adds what it does not hold
// and changes nothing it holds.
void TestCliArchive::grows() {
    QFETCH(QString, kind);
    QFETCH(Change, change);
    QFETCH(QString, second);
    QFETCH(QStringList, files);
    files.sort();
    const std::string archive = out_->PathOf(kind == u"mbox" ? "letters.mbox" : "Mail");
    const QString where = PathAsText(archive);
    const QStringList arguments{"--" + kind, where};

    CliRun run = Archive(arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out), "5 letters added to " + where + " (0 already there)\n");
    change(*mail_, archive);
    const std::string before = kind == u"mbox" ? ReadBytes(archive) : std::string();
    const QStringList entriesBefore = kind == u"mbox" ? QStringList() : MaildirEntries(archive);

    run = Archive(arguments);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out), second.replace(u'@', where) + u'\n');
    // Nothing it held changed.
    if (kind == u"mbox") {
        QVERIFY(ReadBytes(archive).starts_with(before));
    } else {
        for (const QString& entry : entriesBefore)
            QVERIFY2(MaildirEntries(archive).contains(entry), qPrintable(entry));
        QCOMPARE(EntryNames(JoinPath(archive, "tmp")), QStringList{});
    }
    QCOMPARE(EntryNames(out_->Path()),
             QStringList{QString::fromStdString(SplitPath(archive).name)});

    const QStringList read = FilesReadBack(kind, archive);
    if (read.isEmpty()) QSKIP("Python's mail parser is not here");
    QCOMPARE(read, files);
    if (kind == u"maildir" && MessagesListedByMblaze(archive) != -1)
        QCOMPARE(MessagesListedByMblaze(archive), files.size());
}

void TestCliArchive::nothingToArchive_data() {
    QTest::addColumn<MakeEntry>("directory");  // what stands at the mail directory's path
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<QString>("err");
    QTest::newRow("an empty directory")
        << MakeEntry(MakeEmptyDirectory) << QStringList{} << "korvel-cli: No letters found in @";
    // One that cannot be entered says what stands at its path.
    QTest::newRow("no such directory") << MakeEntry(MakeNothing) << QStringList{}
                                       << "korvel-cli: No letters found in @ (no such directory)";
    QTest::newRow("a file, not a directory") << MakeEntry([](const std::string& path) {
        WriteBytes(path, "0001.msg");
        return true;
    }) << QStringList{} << "korvel-cli: No letters found in @ (not a directory)";
    QTest::newRow("only a letter that is not there")
        << MakeEntry(MakeEmptyDirectory) << QStringList{"0001"}
        << "korvel-cli: 0001: no such letter\nkorvel-cli: No letters found in @";
}

// A mail directory without letters leaves the archive as it was, and says
// so, with a failure's status.
void TestCliArchive::nothingToArchive() {
    QFETCH(MakeEntry, directory);
    QFETCH(QStringList, letters);
    QFETCH(QString, err);
    const std::string path = mail_->PathOf("Mail");
    QVERIFY(directory(path));
    const std::string mbox = out_->PathOf("letters.mbox");
    WriteBytes(mbox, "From a@b Mon Dec 14 05:12:00 2026\nSubject: kept\n\nAs it was.\n");
    for (const QString option : {"--mbox", "--maildir"}) {
        const CliRun run =
            RunCliOn(path,
                     QStringList{"archive", option,
                                 PathAsText(option == u"--mbox" ? mbox : out_->PathOf("Mail"))} +
                         letters,
                     out_->Path());
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 err.replace(u'@', PathAsText(path)) + "; the archive is unchanged\n");
        QVERIFY(run.out.isEmpty());
    }
    QCOMPARE(EntryNames(out_->Path()), QStringList{"letters.mbox"});
    QCOMPARE(ReadBytes(mbox), "From a@b Mon Dec 14 05:12:00 2026\nSubject: kept\n\nAs it was.\n");
}

void TestCliArchive::manyLettersAtOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("mbox") << "mbox";
    QTest::newRow("maildir") << "maildir";
}

// Enough letters that several readers look them up and write at once: the
// second run adds only the new and the edited ones, an mbox in list order.
void TestCliArchive::manyLettersAtOnce() {
    QFETCH(QString, kind);
    const auto write = [&](int i, const QByteArray& body) {
        mail_->Write(std::to_string(1000 + i) + ".msg",
                     S(Letter("Clerk " + QByteArray::number(i), "Ledger " + QByteArray::number(i),
                              "Mon Dec 14, 2026 05:12", body)));
    };
    QStringList files = kFiveFiles;
    for (int i = 0; i < 96; ++i) {
        write(i, QByteArray(10 * i, 'x') + "\r\n");
        files << QString::number(1000 + i) + ".msg";
    }
    const std::string archive = out_->PathOf(kind == u"mbox" ? "letters.mbox" : "Mail");
    const QString where = PathAsText(archive);
    const QStringList arguments{"--" + kind, where};
    CliRun run = Archive(arguments);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out), "101 letters added to " + where + " (0 already there)\n");

    write(0, "edited\r\n");
    QStringList added{"1000.msg"};
    for (int i = 96; i < 128; ++i) {
        write(i, "new\r\n");
        added << QString::number(1000 + i) + ".msg";
    }
    run = Archive(arguments);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out), "33 letters added to " + where + " (100 already there)\n");

    const QJsonArray messages = ReadBack(kind, archive);
    if (messages.isEmpty()) QSKIP("Python's mail parser is not here");
    QStringList read;
    for (const auto& value : messages) {
        QCOMPARE(value.toObject()["defects"].toArray(), QJsonArray{});
        read << value.toObject()["file"].toString();
    }
    if (kind == u"mbox") {
        QCOMPARE(read, files + added);
    } else {
        read.sort();
        files += added;
        files.sort();
        QCOMPARE(read, files);
    }
}

// A journal a run left as it was killed making it names no size: nothing
// was added after it, and the next run removes it even when it adds
// nothing itself.
void TestCliArchive::emptyJournalGoes() {
    const std::string mbox = out_->PathOf("letters.mbox");
    QCOMPARE(Archive({"--mbox", PathAsText(mbox), "0001"}).status, 0);
    const std::string was = ReadBytes(mbox);
    // As a run killed while it made its journal leaves it: there, empty.
    const PathParts parts = SplitPath(mbox);
    WriteBytes(JoinPath(parts.folder, "." + parts.name + ".korvel-undo"), "");
    const CliRun run = Archive({"--mbox", PathAsText(mbox), "0001"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, "0 letters added to " + Q(mbox) + " (1 already there)\n");
    QCOMPARE(EntryNames(out_->Path()), QStringList{"letters.mbox"});
    QVERIFY(ReadBytes(mbox) == was);
}

QTEST_GUILESS_MAIN(TestCliArchive)
