// The Maildir that export and archive write: the messages of cur/ and new/
// known from one listing at the start by their unique names, an earlier
// export replaced in place under its own name and flags, nothing else ever
// replaced, and a name that a mail program takes after the listing refused
// rather than written over.

#include <QTest>

#include <filesystem>

#include "cli/letter_writing.h"
#include "cli/system.h"
#include "mailstore/errors.h"
#include "mailstore/io_codes.h"
#include "support/fixture.h"
#include "support/mail_fixture.h"

using namespace korvel;
using namespace korvel::test;

Q_DECLARE_METATYPE(korvel::Maildir::Existing)

namespace {

// A unique name of Korvel's own, and what follows it in a file name.
const QString kOwn = QStringLiteral("0123456789abcdef0123456789abcdef.korvel");
QString Info(const char* flags) {
    return QChar::fromLatin1(MaildirInfoSeparator()) + QString::fromLatin1(flags);
}

// Every entry of cur/, new/ and tmp/, as "cur/NAME", sorted.
QStringList Entries(const std::string& maildir) {
    QStringList entries;
    for (const char* sub : {"cur", "new", "tmp"})
        for (const QString& name : EntryNames(JoinPath(maildir, sub)))
            entries << QString::fromLatin1(sub) + u'/' + name;
    entries.sort();
    return entries;
}

std::string PathIn(const std::string& maildir, const QString& entry) {
    return JoinPath(maildir, entry.toStdString());
}

QByteArray Old(const QString& entry) { return "old " + entry.toUtf8(); }

}  // namespace

class TestMaildir : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void put_data();
    void put();
    void nameTakenMeanwhile_data();
    void nameTakenMeanwhile();

private:
    std::unique_ptr<MailFixture> out_;
};

void TestMaildir::init() {
    out_ = std::make_unique<MailFixture>();
    QVERIFY(out_->IsValid());
}

void TestMaildir::cleanup() { out_.reset(); }

void TestMaildir::put_data() {
    QTest::addColumn<QStringList>("there");  // entries before the run, each holding Old(entry)
    QTest::addColumn<QString>("name");       // the file name put
    QTest::addColumn<Maildir::Existing>("existing");
    QTest::addColumn<bool>("held");        // Holds(name) at the start
    QTest::addColumn<QString>("written");  // the entry that holds what was put; none: kept
    QTest::addColumn<QStringList>("after");

    const auto replace = Maildir::Existing::Replace;
    const auto keep = Maildir::Existing::Keep;
    const QString seen = kOwn + Info("2,S");
    for (const auto existing : {replace, keep}) {
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", existing == replace ? "export" : "archive", name);
        };
        const bool replaces = existing == replace;
        row("an empty Maildir") << QStringList{} << seen << existing << false << "cur/" + seen
                                << QStringList{"cur/" + seen};
        // A mail program flagged it: its flags stay.
        const QString flagged = "cur/" + kOwn + Info("2,FS");
        row("an earlier export flagged in cur/")
            << QStringList{flagged} << seen << existing << true << (replaces ? flagged : QString())
            << QStringList{flagged};
        row("an earlier export moved back into new/")
            << QStringList{"new/" + kOwn} << seen << existing << true
            << (replaces ? "new/" + kOwn : QString()) << QStringList{"new/" + kOwn};
        // The first listed is the one replaced; the other stays as it was.
        const QStringList twice{"cur/" + kOwn + Info("2,RS"), "new/" + kOwn};
        row("an earlier export in cur/ and in new/")
            << twice << seen << existing << true << (replaces ? twice.at(0) : QString()) << twice;
        // Names that are not the message's unique name, however like it.
        const QStringList foreign{"cur/1767225600.M1P42.host" + Info("2,S"),
                                  "new/1767225601.M2P42.host", "cur/" + kOwn + ".1" + Info("2,S"),
                                  "new/0123456789abcdef0123456789abcde.korvel", "cur/." + seen};
        row("other messages only") << foreign << seen << existing << false << "cur/" + seen
                                   << (foreign + QStringList{"cur/" + seen});
        // A name not of Korvel's form, known whole.
        const QString other = QStringLiteral("1767225601.M2P42.host");
        row("another program's message")
            << QStringList{"new/" + other, "cur/" + seen} << other + Info("2,S") << existing << true
            << (replaces ? "new/" + other : QString())
            << QStringList{"new/" + other, "cur/" + seen};
    }
}

// What the Maildir holds at the start decides where a message goes: over the
// earlier export of its unique name, in place, or new in cur/; nothing else
// changes, and a message put twice in a run is written once.
void TestMaildir::put() {
    QFETCH(QStringList, there);
    QFETCH(QString, name);
    QFETCH(Maildir::Existing, existing);
    QFETCH(bool, held);
    QFETCH(QString, written);
    QFETCH(QStringList, after);
    const std::string path = out_->PathOf("Mail");
    MakeDirectory(path);
    for (const char* sub : {"cur", "new", "tmp"}) MakeDirectory(JoinPath(path, sub));
    for (const QString& entry : there) WriteBytes(PathIn(path, entry), S(Old(entry)));

    Maildir maildir(path);
    QCOMPARE(maildir.Holds(name.toStdString()), held);
    QCOMPARE(maildir.Put(name.toStdString(), "put", existing), !written.isEmpty());
    QVERIFY(maildir.Holds(name.toStdString()));
    // Again in the same run: told as written when replacing, never written.
    QCOMPARE(maildir.Put(name.toStdString(), "again", existing),
             existing == Maildir::Existing::Replace);

    after.sort();
    QCOMPARE(Entries(path), after);
    for (const QString& entry : after)
        QCOMPARE(ReadBytes(PathIn(path, entry)), entry == written ? "put" : S(Old(entry)));
}

void TestMaildir::nameTakenMeanwhile_data() {
    QTest::addColumn<MakeEntry>("make");
    QTest::newRow("a file") << MakeEntry([](const std::string& path) {
        WriteBytes(path, "a mail program's");
        return true;
    });
    QTest::newRow("a directory") << MakeEntry(MakeEmptyDirectory);
}

// A name free at the start that something takes before the message is put
// fails the write, and what took it stays; tmp/ keeps nothing.
void TestMaildir::nameTakenMeanwhile() {
    QFETCH(MakeEntry, make);
    const std::string path = out_->PathOf("Mail");
    const QString name = kOwn + Info("2,S");
    for (const auto existing : {Maildir::Existing::Replace, Maildir::Existing::Keep}) {
        RemoveTree(path);
        Maildir maildir(path);
        const std::string taken = PathIn(path, "cur/" + name);
        QVERIFY(make(taken));
        const std::filesystem::file_status before = std::filesystem::symlink_status(FsPath(taken));
        try {
            maildir.Put(name.toStdString(), "put", existing);
            QFAIL("written over what took the name");
        } catch (const IoError& error) {
            // Windows looks before writing, and finds a directory no file.
            if (before.type() == std::filesystem::file_type::regular)
                QCOMPARE(error.Code(), io_code::FileExists);
        }
        QCOMPARE(Entries(path), QStringList{"cur/" + name});
        QCOMPARE(std::filesystem::symlink_status(FsPath(taken)).type(), before.type());
        if (before.type() == std::filesystem::file_type::regular)
            QCOMPARE(ReadBytes(taken), "a mail program's");
    }
}

QTEST_GUILESS_MAIN(TestMaildir)
#include "tst_maildir.moc"
