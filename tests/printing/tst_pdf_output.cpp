// Saving the printed message as a PDF file under the name the print dialog
// gave, written the system's own way (on Windows with backslashes).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "mailstore/errors.h"
#include "printing/pdf_output.h"

using namespace korvel;

class TestPdfOutput : public QObject {
    Q_OBJECT

private slots:
    void savesUnderTheNameGiven_data();
    void savesUnderTheNameGiven();
    void refusesANameWithoutFolder();
};

namespace {

TPrintBuffer Letter() {
    TPrintBuffer buffer;
    buffer.ReplaceWith({"From: Aldric", "Subject: Ember Coast", "", "Come at dawn."});
    return buffer;
}

// `copies` copies into the PDF file `name`.
PrintRequest PdfNamed(const QString& name, int copies) {
    PrintRequest request;
    request.pdfFile = name;
    request.copies = copies;
    request.layout =
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    request.resolution = 300;
    return request;
}

}  // namespace

void TestPdfOutput::savesUnderTheNameGiven_data() {
    QTest::addColumn<bool>("native");
    QTest::newRow("system's separators") << true;
    QTest::newRow("slashes") << false;
}

void TestPdfOutput::savesUnderTheNameGiven() {
    QFETCH(bool, native);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("letter.pdf");
    SavePdfFile(Letter(), PdfNamed(native ? QDir::toNativeSeparators(path) : path, 2));

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    QVERIFY(content.startsWith("%PDF-"));
    QCOMPARE(content.count("/Type /Page\n") + content.count("/Type /Page\r"), 2);  // two copies
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"letter.pdf"});
}

void TestPdfOutput::refusesANameWithoutFolder() {
    // Nothing is resolved against the working directory.
    try {
        SavePdfFile(Letter(), PdfNamed("letter.pdf", 1));
        QFAIL("saved without a folder");
    } catch (const GeneralError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QString("Cannot create the file letter.pdf"));
    }
}

QTEST_MAIN(TestPdfOutput)
#include "tst_pdf_output.moc"
