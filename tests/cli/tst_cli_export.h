#pragma once

#include <QObject>

#include <memory>

#include "cli_run.h"
#include "letters_fixture.h"

namespace korvel::test {
// The letters every export test starts from.
Letters ExportedLetters();
}  // namespace korvel::test

class TestCliExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mailReadBack_data();
    void mailReadBack();
    void maildirListedByAMailTool();
    void targets_data();
    void targets();
    void goesOnPastAnUnreadableLetter();
    // On systems with the write(2) seam (tst_cli_export_posix.cpp).
    void aFullDiskLeavesNoMbox();

private:
    korvel::test::CliRun Export(const QStringList& arguments) const;
    std::unique_ptr<korvel::test::MailFixture> mail_;
    std::unique_ptr<korvel::test::MailFixture> out_;
};
