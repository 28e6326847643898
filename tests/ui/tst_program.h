#pragma once

// The whole program's test: the cases of every system in TestProgram, each
// system's own cases in a class derived from it (tst_program_posix.cpp,
// tst_program_windows.cpp), and the rows each system adds to the shared
// tables.

#include <chrono>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>

#include "support/print_dialog.h"
#include "support/program.h"
#include "support/window_driver.h"

class TestProgram : public QObject {
    Q_OBJECT

protected:
    korvel::test::Program program_;
    std::string root_;   // parent of the start and the mail directory
    std::string start_;  // the directory the program starts in, with KORVEL.INI
    std::string mail_;   // 0001.msg to 0003.msg

    korvel::test::RecordingReporter& Reporter() { return program_.Reporter(); }
    korvel::test::FakePrintDialog& Dialog() { return program_.PrintDialog(); }

    // Starts the program with a short splash, and waits until the main
    // window has the keyboard.
    korvel::TForm1& Start(std::chrono::milliseconds splash = std::chrono::milliseconds(100)) {
        return program_.Start(splash);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickShowsAndPrintPrintsIt_data();
    void clickShowsAndPrintPrintsIt();
    void errorsKeepPaneAndBuffer_data();
    void errorsKeepPaneAndBuffer();
    void deleteEndToEnd_data();
    void deleteEndToEnd();
    void questionGoesBeforeTheRescan_data();
    void questionGoesBeforeTheRescan();
    void deleteRemovesOnlyTheListedFile_data();
    void deleteRemovesOnlyTheListedFile();
    void emptyRowOfAnUnreadableEntry();
    void rowsKeepTheirOwnFile();
    void splashHidesItself();
    void aboutDisablesMainUntilDismissed_data();
    void aboutDisablesMainUntilDismissed();
    void questionsStayAboveTheMainWindow();
    void disabledMainWindowStaysOpen_data();
    void disabledMainWindowStaysOpen();
    void noticeWindowBesideTheMainWindow();
    void commandLineLaysOutAsTheWindow();
};

namespace korvel::test {

// The pane's text of a message file: its lines, each line end a newline.
QString PaneText(const std::string& bytes);

// The print buffer's lines for a short message: one per line, without the
// empty line after the final line end.
QStringList BufferLines(const std::string& bytes);

// The letter that the delete cases ask about: 0002.msg in the mail
// directory.
std::string AskedLetter(const Program& program);

// Where a letter's text is kept when its name in the mail directory is a
// symbolic link.
std::string KeptElsewhere(const Program& program);

// Answers Yes to the delete question.
void AnswerYes(Program& program);

// Rows of deleteEndToEnd: "before", "meanwhile", "answer", "numbers",
// "fileKept", "error", "selected".
void AddPlatformDeleteRows();

}  // namespace korvel::test
