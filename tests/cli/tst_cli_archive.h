/*
 * Tests the archive command on two temporary directories, letters in one and the archive in the
 * other, made afresh by init() for every data row and dropped by cleanup().
 */
#pragma once

#include <QObject>

#include <memory>

#include "cli_run.h"
#include "letters_fixture.h"

class TestCliArchive : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void grows_data();
    void grows();
    void nothingToArchive_data();
    void nothingToArchive();
    void manyLettersAtOnce_data();
    void manyLettersAtOnce();
    // On systems with the write(2) seam, fcntl locks and dot-locks
    // (tst_cli_archive_posix.cpp).
    void interrupted_data();
    void interrupted();
    void emptyJournalGoes();
    void locked_data();
    void locked();

private:
    // Runs in out_'s directory, so that stray files would show up there.
    korvel::test::CliRun Archive(const QStringList& arguments) const;
    std::unique_ptr<korvel::test::MailFixture> mail_;
    std::unique_ptr<korvel::test::MailFixture> out_;
};
