#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "cli_run.h"
#include "letters_fixture.h"

namespace korvel::test {
// The letters every export test starts from.
Letters ExportedLetters();
// The rows of TestCliExport::refusals that only some systems have.
void AddSystemRefusals();
// What a row finds in the output folder `out` afterwards.
using Check = std::function<void(const std::string& out)>;
}  // namespace korvel::test

Q_DECLARE_METATYPE(korvel::test::Check)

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
    void refusals_data();
    void refusals();
    void goesOnPastAnUnreadableLetter();
    void manyLettersAtOnce_data();
    void manyLettersAtOnce();
    // On systems with the write(2) seam (tst_cli_export_posix.cpp).
    void aFullDiskEndsTheExport_data();
    void aFullDiskEndsTheExport();

private:
    korvel::test::CliRun Export(const QStringList& arguments) const;
    std::unique_ptr<korvel::test::MailFixture> mail_;
    std::unique_ptr<korvel::test::MailFixture> out_;
};
