// The message list's model: rows as the scan delivers them, texts decoded
// from Windows-1252 when shown.

#include <QAbstractItemModelTester>
#include <QTest>

#include "support/rows.h"
#include "ui/message_list_model.h"

using namespace korvel;
using korvel::test::RowsOf;

namespace {

// A row as the scan gives it, of the message file <number>.msg.
TMessageSummary Row(const std::string& number, std::string from, std::string subject,
                    std::string date) {
    // The number is copied, not moved, because it is read again for the file name: "0001" gives
    // "0001.msg".
    return {number, std::move(from), std::move(subject), std::move(date), number + ".msg"};
}

// Reads the display role, data()'s default; a cell without a value comes back as an empty string.
QString Cell(const MessageListModel& model, int row, int column) {
    return model.index(row, column).data().toString();
}

}  // namespace

// Each case builds its own model, so no rows carry over between cases. QtTest runs
// textsShownAsWindows1252 once for each row its _data function adds.
class TestMessageListModel : public QObject {
    Q_OBJECT

private slots:
    void rowsReplaceAndClear() {
        MessageListModel model;
        // Watches the model's signals through every change below and reports a broken model
        // contract as a test failure. Declared after the model, it is destroyed first.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(model.columnCount(), 4);
        const QStringList headers{"   #", "From", "Subject", "Date"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headers[c]);

        model.SetRows(RowsOf({Row("0001", "Aldric", "Hello", "Dec 14, 2026 05:12"),
                              Row("0002", "Ysolde", "Re: Hello", "Dec 15, 2026 09:40")}),
                      false);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(Cell(model, 1, 0), "0002");
        QCOMPARE(Cell(model, 1, 2), "Re: Hello");
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, 3)) & Qt::ItemIsSelectable);

        // The row of an entry that could not be read stays at the end, empty.
        model.SetRows(RowsOf({Row("0003", "Brother Fennick", "Ledger", "")}), true);
        // One summary plus the unreadable entry's row; the two earlier rows are replaced, not
        // added to.
        QCOMPARE(model.rowCount(), 2);
        for (int c = 0; c < 4; ++c) QCOMPARE(Cell(model, 1, c), QString());
        QCOMPARE(model.Summary(0).From, "Brother Fennick");

        // Has to remove the unreadable entry's row as well as the summary.
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void textsShownAsWindows1252_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("e acute") << 1 << QByteArray("S\xE9verine d'Aubrac")
                                 << QString("Séverine d'Aubrac");
        // Bytes 0x80 to 0x9F are where Windows-1252 and Latin-1 differ, so this row and the next
        // fail under a Latin-1 decoding, while the e acute would pass.
        QTest::newRow("curly apostrophe")
            << 2 << QByteArray("It\x92s late") << QString("It’s late");
        QTest::newRow("euro and dagger") << 2 << QByteArray("\x80 5 \x86") << QString("€ 5 †");
        // The explicit length of 19 keeps the NUL and the 12 bytes after it; without it QByteArray
        // would stop at "Dec 14" and the cut would go untested.
        QTest::newRow("date up to its NUL")
            << 3 << QByteArray("Dec 14\0, 2026 05:12", 19) << QString("Dec 14");
    }
    void textsShownAsWindows1252() {
        QFETCH(int, column);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        TMessageSummary summary = Row("0042", "", "", "");
        // In column order, so that the column number picks the field to overwrite.
        std::string* fields[] = {&summary.Number, &summary.From, &summary.Subject, &summary.Date};
        *fields[column] = bytes.toStdString();
        MessageListModel model;
        model.SetRows(RowsOf({summary}), false);
        QCOMPARE(Cell(model, 0, column), shown);
        // For the date row this includes the bytes after the NUL, which the cell doesn't show.
        QCOMPARE(model.Summary(0), summary);  // the bytes themselves stay as read
    }

    void hundredThousandRows() {
        std::vector<TMessageSummary> rows;
        rows.reserve(100000);
        for (int i = 0; i < 100000; ++i)
            rows.push_back(Row(std::to_string(i), "Sender", "Subject line", "Dec 14, 2026 05:12"));
        MessageListModel model;
        model.SetRows(RowsOf(rows), false);
        QCOMPARE(model.rowCount(), 100000);
        // Numbers count from 0 without padding, so the last row's number equals its index.
        QCOMPARE(Cell(model, 99999, 0), "99999");
    }
};

QTEST_MAIN(TestMessageListModel)
#include "tst_message_list_model.moc"
