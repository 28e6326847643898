// Standard output that cannot be written ends every command with the
// reason, exit status 1, as coreutils and git do; a closed pipe (`| head`)
// ends it without a word.

#include <QTest>

#include <cerrno>
#include <system_error>

#include "cli_run.h"
#include "letters_fixture.h"

using namespace korvel;
using namespace korvel::test;

class TestCliOutput : public QObject {
    Q_OBJECT

private slots:
    void writeError_data();
    void writeError();
};

namespace {

// A standard output whose every write fails for `reason`.
class FailingOutput final : public QIODevice {
public:
    explicit FailingOutput(QString reason) : reason_(std::move(reason)) {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
        setErrorString(reason_);
        return -1;
    }

private:
    QString reason_;
};

}  // namespace

void TestCliOutput::writeError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");  // why the output fails
    QTest::addColumn<QString>("err");     // standard error, whole

    const QString full = QString::fromStdString(std::generic_category().message(ENOSPC));
    const QString told = QStringLiteral("korvel-cli: write error: %1\n").arg(full);
    QTest::newRow("list") << QStringList{"list"} << full << told;
    QTest::newRow("list --json") << QStringList{"list", "--json"} << full << told;
    QTest::newRow("search") << QStringList{"search", "harbour"} << full << told;
    QTest::newRow("show") << QStringList{"show", "1", "2"} << full << told;
    QTest::newRow("a command's help") << QStringList{"show", "--help"} << full << told;
    QTest::newRow("the program's help") << QStringList{"--help"} << full << told;
    QTest::newRow("the version") << QStringList{"--version"} << full << told;
    // A letter missing as well: both are told, the output's failure last.
    QTest::newRow("a letter missing too")
        << QStringList{"show", "1", "9"} << full << "korvel-cli: 9: no such letter\n" + told;
    QTest::newRow("a closed pipe")
        << QStringList{"list"} << QString::fromStdString(std::generic_category().message(EPIPE))
        << QString();
}

void TestCliOutput::writeError() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, {{"0001.msg", Letter("Aldric", "Harbour")},
                        {"0002.msg", Letter("Ysolde", "Re: Harbour")}});
    FailingOutput output(reason);
    CliPlace place;
    place.start = mail.Path();
    place.output = &output;
    const CliRun run =
        RunCliIn(place, QStringList{"--dir", QString::fromStdString(mail.Path())} + arguments);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.status, 1);
}

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
