// The command line's arguments keep the file system's bytes: text where
// they are UTF-8, and every other byte back as it came.

#include <QTest>

#include "cli/command.h"

using namespace korvel;

class TestCliArguments : public QObject {
    Q_OBJECT

private slots:
    void keepsTheBytes_data();
    void keepsTheBytes();
};

void TestCliArguments::keepsTheBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");  // what a valid name reads as; null: not UTF-8

    QTest::newRow("ASCII") << QByteArray("0010.msg") << u"0010.msg"_qs;
    QTest::newRow("UTF-8, two to four bytes a character")
        << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xAC") << u"café € 📬"_qs;
    QTest::newRow("a Latin-1 byte") << QByteArray("caf\xE9.msg") << QString();
    QTest::newRow("a sequence cut at the end") << QByteArray("caf\xC3") << QString();
    QTest::newRow("an overlong form") << QByteArray("\xC0\xAF") << QString();
    QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80") << QString();
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QString();
    QTest::newRow("a lone continuation byte") << QByteArray("a\x80z") << QString();
}

void TestCliArguments::keepsTheBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString argument = ArgumentText(bytes.toStdString());
    QCOMPARE(QByteArray::fromStdString(ArgumentBytes(argument)), bytes);
    if (!text.isNull()) QCOMPARE(argument, text);
}

QTEST_GUILESS_MAIN(TestCliArguments)
#include "tst_cli_arguments.moc"
