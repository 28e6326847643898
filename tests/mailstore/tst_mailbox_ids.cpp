// The Message-IDs an mbox holds, as the archive reads them before it adds:
// only a message's own header field counts, whatever block size the file
// is read in, a line cut across two blocks included.

#include <QTemporaryDir>
#include <QTest>

#include "mailstore/mailbox_file.h"
#include "support/fixture.h"

using namespace korvel;
using namespace korvel::test;

// Writes each row's mbox bytes to a file in a temporary folder and checks the ids that
// MailboxAppend reports from it, in file order. The data method pairs raw bytes with the expected
// ids, and the test method runs once per pair. One MailboxAppend serves all six block sizes, so
// every pass has to begin again at the head of the file.
class TestMailboxIds : public QObject {
    Q_OBJECT
private slots:
    void ids_data();
    void ids();
};

void TestMailboxIds::ids_data() {
    QTest::addColumn<QByteArray>("mbox");
    QTest::addColumn<QStringList>("found");
    const QByteArray longField(5000, 'a');
    const QByteArray longId = "<" + QByteArray(5000, 'x') + ">";

    QTest::newRow("one in a body") << QByteArray(
                                          "From a@x Mon\nMessage-ID: <1@x>\n\n"
                                          "Message-ID: <body@x>\nbody\n")
                                   << QStringList{"<1@x>"};
    QTest::newRow("quoted separators")
        << QByteArray(
               "From a Mon\nMessage-ID: <1>\n\n>From me\nMessage-ID: <no>\n"
               ">>From you\n\nFrom b Mon\nMessage-ID: <2>\n\nbody\n")
        << QStringList{"<1>", "<2>"};
    // Folded lines join with their leading blank dropped: " <fold@x>" and "\tmore" give
    // "<fold@x>more".
    QTest::newRow("folded") << QByteArray(
                                   "From a Mon\nSubject: s\nMessage-ID:\n <fold@x>\n"
                                   "\tmore\nX-Other: y\n z\n\nbody\n")
                            << QStringList{"<fold@x>more"};
    QTest::newRow("a message without one")
        << QByteArray("From a Mon\nSubject: s\n\nbody\n\nFrom b Mon\nMessage-ID: <2>\n\n")
        << QStringList{"<2>"};
    // The limit of 4096 bytes counts the field's name too: "Message-ID: " takes 12, leaving 4084
    // of the id's 5002 bytes, so its closing ">" is lost. The long X-Long before <3> must not hide
    // it.
    QTest::newRow("a field longer than is kept")
        << ("From a Mon\nX-Long: " + longField + "\nMessage-ID: <3>\n\nFrom b Mon\n" +
            "Message-ID: " + longId + "\n\n")
        << QStringList{"<3>", QString::fromLatin1(longId.left(4096 - 12))};
    QTest::newRow("any case, spaces and CR dropped")
        << QByteArray("From a Mon\nmessage-id:   <4>  \r\n\r\nFrom b Mon\nMESSAGE-ID:\t<5>\n")
        << QStringList{"<4>", "<5>"};
    // No blank line precedes the second "From ", and the last id ends with the file, not a
    // newline.
    QTest::newRow("a separator right after a body line")
        << QByteArray("From a Mon\nMessage-ID: <1>\n\nbody\nFrom b Mon\nMessage-ID: <2>")
        << QStringList{"<1>", "<2>"};
    // A line of only blanks ends the header here and does not fold onto Subject.
    QTest::newRow("an id after the header's end")
        << QByteArray("From a Mon\nSubject: s\n \t\nMessage-ID: <late>\n") << QStringList{};
}

void TestMailboxIds::ids() {
    QFETCH(QByteArray, mbox);
    QFETCH(QStringList, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string root = RealPath(dir);
    WriteBytes(root + "/letters.mbox", S(mbox));
    const DirectoryHandle directory = DirectoryHandle::Open(root);
    MailboxAppend file(directory, "letters.mbox");
    // Blocks of one byte cut every line at every position; 1 << 20 holds any of these files whole.
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{7},
                                    std::size_t{64}, std::size_t{1} << 20}) {
        QStringList ids;
        file.ForEachMessageId(
            [&](std::string_view id) {
                // The id is copied by its length, as a string_view need not end in a NUL.
                ids << QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size()));
            },
            block);
        QCOMPARE(ids, found);
    }
}

QTEST_APPLESS_MAIN(TestMailboxIds)
#include "tst_mailbox_ids.moc"
