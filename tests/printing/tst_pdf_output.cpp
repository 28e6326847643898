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
    void keepsAFileThereWhenAsked();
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

// Refuse leaves a file of the name as it was, whoever made it, and nothing
// beside it; Replace replaces it.
void TestPdfOutput::keepsAFileThereWhenAsked() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("letter.pdf");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("an older file"), 13);
    }
    try {
        SavePdfFile(Letter(), PdfNamed(path, 1), ExistingFile::Refuse);
        QFAIL("replaced a file there");
    } catch (const PdfFileError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), "Cannot create the file " + path);
        QCOMPARE(QString::fromStdString(error.Reason()), QString("File exists"));
    }
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an older file"));
    kept.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"letter.pdf"});

    SavePdfFile(Letter(), PdfNamed(path, 1), ExistingFile::Replace);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().startsWith("%PDF-"));
}

QTEST_MAIN(TestPdfOutput)
#include "tst_pdf_output.moc"
