// The line layout of a printed copy, recorded line by line.

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include "printing/print_layout.h"

using namespace korvel;

namespace {

// Records a copy as tokens: "M" margin line, "T<i>" text line of buffer
// line i, "E" empty line.
class RecordingSink : public PrintSink {
public:
    QStringList tokens;
    void MarginLine() override { tokens << QStringLiteral("M"); }
    void TextLine(std::size_t index) override { tokens << QStringLiteral("T%1").arg(index); }
    void EmptyLine() override { tokens << QStringLiteral("E"); }
};

// "T3-5" stands for "T3 T4 T5".
QStringList Expand(const QString& pattern) {
    QStringList out;
    static const QRegularExpression range(QStringLiteral("^T(\\d+)-(\\d+)$"));
    for (const QString& token : pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto match = range.match(token);
        if (!match.hasMatch()) {
            out << token;
            continue;
        }
        for (int i = match.captured(1).toInt(); i <= match.captured(2).toInt(); ++i)
            out << QStringLiteral("T%1").arg(i);
    }
    return out;
}

// A buffer described as "t" (a line with text) and "e" (an empty line)
// counts: "46t 3e 1t".
QList<bool> Buffer(const QString& shape) {
    QList<bool> empty;
    for (const QString& part : shape.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int n = part.chopped(1).toInt();
        for (int i = 0; i < n; ++i) empty << part.endsWith(QLatin1Char('e'));
    }
    return empty;
}

}  // namespace

class TestPrintLayout : public QObject {
    Q_OBJECT

private slots:
    void copyLayout_data() {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty buffer") << ""
                                      << "M M T0 E E";
        QTest::newRow("three lines") << "3t"
                                     << "M M T0-2 E E";
        QTest::newRow("first line empty") << "1e 1t"
                                          << "M M T0 T1 E E";
        // The five empty lines print as two but count five towards the margin.
        QTest::newRow("run of five") << "40t 5e 10t"
                                     << "M M T0-39 E E T45 T46 M M T47-54 E E";
        QTest::newRow("100 lines") << "100t"
                                   << "M M T0-46 M M T47-93 M M T94-99 E E";
        QTest::newRow("exactly 47") << "47t"
                                    << "M M T0-46 M M E E";
        QTest::newRow("46, three empty, one") << "46t 3e 1t"
                                              << "M M T0-45 E M M E T49 E E";
        QTest::newRow("closing run passes the margin") << "45t"
                                                       << "M M T0-44 E E M M";
        QTest::newRow("nine empty then text") << "1t 9e 1t"
                                              << "M M T0 E E T10 E E";
        QTest::newRow("ten empty then text") << "1t 10e 1t"
                                             << "M M T0 E E T11 E E";
        QTest::newRow("twelve empty after the fifth line") << "5t 12e 3t"
                                                           << "M M T0-4 E E T17-19 E E";
        QTest::newRow("long run across a margin") << "45t 60e 2t"
                                                  << "M M T0-44 E E M M M M T105 T106 E E";
        QTest::newRow("buffer ends with empty lines") << "2t 3e"
                                                      << "M M T0 T1 E E";
        // Empty lines at the end of the buffer end the copy as those past
        // its end do: ten of them, however many the buffer holds.
        QTest::newRow("37 lines, 14 empty ones") << "37t 14e"
                                                 << "M M T0-36 E E";
        QTest::newRow("ten empty lines end at the second margin") << "84t 11e"
                                                                  << "M M T0-46 M M T47-83 E E";
        QTest::newRow("long run at the end") << "3t 60e"
                                             << "M M T0-2 E E";
    }

    void copyLayout() {
        QFETCH(QString, buffer);
        QFETCH(QString, expected);
        const QList<bool> empty = Buffer(buffer);
        const LayoutSource source{static_cast<std::size_t>(empty.size()),
                                  [&empty](std::size_t i) { return empty.at(qsizetype(i)); }};
        RecordingSink sink;
        LayOutCopy(source, sink);
        QCOMPARE(sink.tokens, Expand(expected));
    }
};

QTEST_APPLESS_MAIN(TestPrintLayout)
#include "tst_print_layout.moc"
