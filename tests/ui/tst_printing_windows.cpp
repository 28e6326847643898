// Printing on Windows: a PDF whose name a read-only file holds.

#include <QTest>

#include "support/fixture_windows.h"
#include "tst_printing.h"

using namespace korvel::test;

namespace korvel::test {

void AddPlatformFailedJobRows() {
    const PrepareFolder readOnlyPdf = [](const QString&, const QString& pdf) {
        return ReadOnlyFile("The older print")(pdf.toStdString());
    };
    QTest::newRow("a read-only PDF of that name")
        << "out.pdf" << readOnlyPdf << 3 << DuringJob() << "Cannot create the file %1";
}

}  // namespace korvel::test

class TestPrintingWindows : public TestPrinting {
    Q_OBJECT
};

QTEST_MAIN(TestPrintingWindows)
#include "tst_printing_windows.moc"
