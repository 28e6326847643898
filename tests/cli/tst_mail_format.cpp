// Letters written as mail (FormatMessage, MboxEntry, MaildirFileName): what
// Python's mail parser reads back from an mbox of each, and the header lines
// themselves. The dates are local times in Europe/Paris (set for this test).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "cli/mail_format.h"
#include "support/fixture.h"
#include "support/mail_fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// 2027-01-15 08:00 UTC: the file's time, the date of letters without one.
constexpr std::int64_t kModified = 1'800'000'000;

QByteArray Letter(const QByteArray& from, const QByteArray& to, const QByteArray& subject,
                  const QByteArray& date, const QByteArray& body, const QByteArray& end = "\r\n") {
    return "From: " + from + end + "To: " + to + end + "Subject: " + subject + end +
           "Date: " + date + end + QByteArray(60, '-') + end + body;
}

QByteArray Game(const QByteArray& from, const QByteArray& date = "Mon Dec 14, 2026 05:12") {
    return Letter(from, "Ysolde Marrow", "Grain", date, "Body text.\r\n");
}

// What Python's parser read from an mbox; empty where Python is missing.
QJsonObject ReadBack(const std::string& mbox) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) return {};
    QProcess process;
    process.start(python,
                  {QStringLiteral(KORVEL_READ_MAIL), QStringLiteral("mbox"), PathAsText(mbox)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << process.readAllStandardError();
    const QJsonArray messages = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    return messages.size() == 1 ? messages.at(0).toObject()
                                : QJsonObject{{"count", messages.size()}};
}

QString Mailbox(const QJsonValue& address) {
    const QJsonObject a = address.toObject();
    return a["name"].toString() + " <" + a["address"].toString() + ">";
}

// The letter "0001.msg" holding `bytes`, modified at `modified`.
LetterFile File(const std::string& bytes, std::int64_t modified = kModified) {
    return {"0001.msg", bytes, [modified] { return modified; }};
}

const QString kYsolde = QStringLiteral("Ysolde Marrow <ysolde.marrow@meridian.invalid>");

}  // namespace

class TestMailFormat : public QObject {
    Q_OBJECT

private slots:
    void readBack_data();
    void readBack();
    void headerLines_data() { readBack_data(); }
    void headerLines();
    void sameLetterSameId();
};

void TestMailFormat::readBack_data() {
    QTest::addColumn<QByteArray>("letter");
    QTest::addColumn<QString>("from");    // "name <address>", or the address alone
    QTest::addColumn<QStringList>("to");  // the same; none: no To field
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("date");  // as Python writes it
    QTest::addColumn<QString>("body");

    const QString aldric = QStringLiteral("Aldric Thornwood <aldric.thornwood@meridian.invalid>");
    QTest::newRow("the game's layout")
        << Game("Aldric Thornwood") << aldric << QStringList{kYsolde} << "Grain"
        << "2026-12-14T05:12:00+01:00"
        << "Body text.\n";
    // The list shows the sender up to the NUL; the body keeps what follows.
    QTest::newRow("NUL in the sender and the body")
        << Letter(B("Aldric\0Thornwood"), "Ysolde Marrow", "Caf\xE9\x01", "Mon Dec 14, 2026 05:12",
                  B("before\0after\r\nend"))
        << "Aldric <aldric@meridian.invalid>" << QStringList{kYsolde} << u"Café^A"_qs
        << "2026-12-14T05:12:00+01:00"
        << "before^@after\nend\n";
    QTest::newRow("fifth line not dashed")
        << QByteArray(
               "From: Aldric Thornwood\r\nTo: Ysolde Marrow\r\nSubject: Grain\r\n"
               "Date: Mon Dec 14, 2026 05:12\r\nBody text.\r\n")
        << aldric << QStringList{kYsolde} << "Grain"
        << "2026-12-14T05:12:00+01:00"
        << "Body text.\n";
    // Whatever the list shows for it; the body is the whole letter.
    QTest::newRow("no header layout")
        << QByteArray("no header block here\r\nsecond line\r\n")
        << "der block here <der.block.here@meridian.invalid>" << QStringList{} << ""
        << "2027-01-15T09:00:00+01:00"
        << "no header block here\nsecond line\n";
    QTest::newRow("lines ended by LF alone")
        << Letter("Aldric Thornwood", "Ysolde Marrow", "Grain", "Mon Dec 14, 2026 05:12",
                  "Body\ntext.\n", "\n")
        << aldric << QStringList{kYsolde} << "Grain"
        << "2026-12-14T05:12:00+01:00"
        << "Body\ntext.\n";
    QTest::newRow("several recipients")
        << Letter("Aldric Thornwood", "Ysolde Marrow, Brother Fennick,  , Harbour \"Watch\"",
                  "Grain", "Mon Dec 14, 2026 05:12", "Body text.\r\n")
        << aldric
        << QStringList{kYsolde, "Brother Fennick <brother.fennick@meridian.invalid>",
                       "Harbour \"Watch\" <harbour.watch@meridian.invalid>"}
        << "Grain"
        << "2026-12-14T05:12:00+01:00"
        << "Body text.\n";
    const QByteArray sixty = "Quartermaster Brede of the Ember Coast and the Abbey Harbours";
    QTest::newRow("a 60-character sender")
        << Game(sixty)
        << QString::fromLatin1(sixty) +
               " <quartermaster.brede.of.the.ember.coast.and.the.abbey.harbours@meridian.invalid>"
        << QStringList{kYsolde} << "Grain"
        << "2026-12-14T05:12:00+01:00"
        << "Body text.\n";
    // Mail readers keep the spaces between the encoded and the plain words.
    QTest::newRow("a long sender with accents")
        << Game("S\xE9verine d'Aubrac of the Ember Coast and the Abbey \xC9t\xE9 Harbours")
        << u"Séverine d'Aubrac of the Ember Coast and the Abbey Été Harbours "
           "<severine.d.aubrac.of.the.ember.coast.and.the.abbey.ete.harbours@meridian.invalid>"_qs
        << QStringList{kYsolde} << "Grain"
        << "2026-12-14T05:12:00+01:00"
        << "Body text.\n";
    // The dot and the letter after it would pass 64 characters.
    QTest::newRow("63 letters and one more word")
        << Game(QByteArray(63, 'a') + " Brede")
        << QString(63, u'a') + " Brede <" + QString(63, u'a') + "@meridian.invalid>"
        << QStringList{kYsolde} << "Grain"
        << "2026-12-14T05:12:00+01:00"
        << "Body text.\n";
    QTest::newRow("an hour the clock skips") << Game("Aldric Thornwood", "Sun Mar 29, 2026 02:30")
                                             << aldric << QStringList{kYsolde} << "Grain"
                                             << "2026-03-29T03:30:00+02:00"
                                             << "Body text.\n";
    QTest::newRow("an hour the clock repeats: the first")
        << Game("Aldric Thornwood", "Sun Oct 25, 2026 02:30") << aldric << QStringList{kYsolde}
        << "Grain"
        << "2026-10-25T02:30:00+02:00"
        << "Body text.\n";
    // Mail has no such years (some readers take 1013 for 2013): the file's time.
    QTest::newRow("a year before 1900") << Game("Aldric Thornwood", "Mon Dec 14, 1013 05:12")
                                        << aldric << QStringList{kYsolde} << "Grain"
                                        << "2027-01-15T09:00:00+01:00"
                                        << "Body text.\n";
    // 0x1A ends the text the list reads its fields from, not the body.
    QTest::newRow("0x1A")
        << Letter("Aldric", "Ysolde Marrow", "Storm\x1A", "Mon Dec 14, 2026 05:12", "Body\r\n")
        << "Aldric <aldric@meridian.invalid>" << QStringList{} << "Storm"
        << "2027-01-15T09:00:00+01:00"
        << "From: Aldric\nTo: Ysolde Marrow\nSubject: Storm^Z\nDate: Mon Dec 14, 2026 05:12\n" +
               QString(60, u'-') + "\nBody\n";
}

// Sender, recipients, subject, date and body as another parser reads them,
// with no defect.
void TestMailFormat::readBack() {
    QFETCH(QByteArray, letter);
    QFETCH(QString, from);
    QFETCH(QStringList, to);
    QFETCH(QString, subject);
    QFETCH(QString, date);
    QFETCH(QString, body);
    const MailFixture out;
    QVERIFY(out.IsValid());
    const std::string mbox = out.PathOf("letters.mbox");
    WriteBytes(mbox, S(MboxEntry(FormatMessage(File(S(letter))))));
    const QJsonObject read = ReadBack(mbox);
    if (read.isEmpty()) QSKIP("Python's mail parser is not here");

    QCOMPARE(read["defects"].toArray(), QJsonArray{});
    QCOMPARE(read["from"].toObject()["name"].toString().isEmpty()
                 ? read["from"].toObject()["address"].toString()
                 : Mailbox(read["from"]),
             from);
    QStringList recipients;
    for (const QJsonValue r : read["recipients"].toArray()) recipients << Mailbox(r);
    QCOMPARE(recipients, to);
    QCOMPARE(read["to"].isNull(), to.isEmpty());
    QCOMPARE(read["subject"].toString(), subject);
    QCOMPARE(read["date"].toString(), date);
    QCOMPARE(read["body"].toString(), body);
}

// Every header line is ASCII, at most 998 bytes, one holding an encoded word
// at most 76; the fields are the promised ones, once each, in order.
void TestMailFormat::headerLines() {
    QFETCH(QByteArray, letter);
    QFETCH(QStringList, to);
    QFETCH(QString, date);
    // The file's time is asked for only when the letter's date cannot be
    // read (asking may cost a system call a letter).
    const std::string bytes = S(letter);
    int asked = 0;
    const MailMessage message = FormatMessage({"0001.msg", bytes, [&] {
                                                   ++asked;
                                                   return kModified;
                                               }});
    QCOMPARE(asked, date == u"2027-01-15T09:00:00+01:00" ? 1 : 0);
    const qsizetype end = message.text.indexOf("\n\n");
    QVERIFY(end > 0);
    QStringList fields;
    for (const QByteArray& line : message.text.left(end).split('\n')) {
        QVERIFY2(line.size() <= 998, line.constData());
        if (line.contains("=?")) QVERIFY2(line.size() <= 76, line.constData());
        for (const char c : line) QVERIFY2(c >= 0x20 && c <= 0x7E, line.constData());
        if (!line.startsWith(' ')) fields << QString::fromLatin1(line.left(line.indexOf(':')));
    }
    QStringList promised{
        "From",         "To",           "Subject",      "Date",
        "Message-ID",   "MIME-Version", "Content-Type", "Content-Transfer-Encoding",
        "X-Korvel-File"};
    if (to.isEmpty()) promised.removeOne("To");
    QCOMPARE(fields, promised);
    QCOMPARE(MaildirFileName(message, ':'), message.id.toStdString() + ".korvel:2,S");
    QVERIFY(MboxEntry(message).startsWith("From " + message.fromAddress + " "));
}

// The Message-ID is the same for the same letter, and another for another
// letter under the same name.
void TestMailFormat::sameLetterSameId() {
    const std::string aldric = S(Game("Aldric Thornwood"));
    const std::string fennick = S(Game("Brother Fennick"));
    const LetterFile letter = File(aldric);
    const LetterFile later = File(aldric, kModified + 60);
    const LetterFile other = File(fennick);
    QCOMPARE(FormatMessage(letter).id, FormatMessage(later).id);
    QCOMPARE(FormatMessage(letter).id.size(), 32);
    QVERIFY(FormatMessage(letter).id != FormatMessage(other).id);
}

QTEST_GUILESS_MAIN(TestMailFormat)
#include "tst_mail_format.moc"
