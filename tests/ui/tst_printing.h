#pragma once

// Printing into PDF files end to end, the cases of every system in
// TestPrinting: the printer text device's lines on the page, pages of long
// and empty buffers, copies and page ranges, and jobs that cannot write
// their PDF. Each system's own cases are in a class derived from it
// (tst_printing_posix.cpp, tst_printing_windows.cpp). The cases that read a
// printed PDF back (pdftotext, pdfinfo) skip where those tools cannot run.

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korvel::test {

// Puts what a scratch `folder` holds before a job that prints into `pdf`;
// false when it cannot.
using PrepareFolder = std::function<bool(const QString& folder, const QString& pdf)>;

// What holds for the length of a job (a disk that fills up), for as long as
// the object it returns lives; empty: nothing.
using DuringJob = std::function<std::shared_ptr<void>()>;

// Rows of failedJobs that only one system has.
void AddPlatformFailedJobRows();

}  // namespace korvel::test

Q_DECLARE_METATYPE(korvel::test::PrepareFolder)
Q_DECLARE_METATYPE(korvel::test::DuringJob)

class TestPrinting : public QObject {
    Q_OBJECT

protected:
    QTemporaryDir dir_;
    QString Pdf(const QString& name) const { return dir_.filePath(name + ".pdf"); }

    // Prints `copies` copies of `lines` into `pdf`.
    static void PrintToPdf(const QStringList& lines, int copies, const QString& pdf);
    // The pages of a whole print of 300 numbered lines; empty where PDFs
    // cannot be read back.
    QStringList longPages_;

private slots:
    void initTestCase();
    void failedJobs_data();
    void failedJobs();
    void lineGeometry();
    void pagesOfALongBuffer();
    void emptyBufferPrintsAnEmptyPage();
    void emptyLinesAtTheEnd();
    void copiesIntoOneFile();
    void pageRanges_data();
    void pageRanges();
};
