#pragma once

// The main window's test: the cases of every system in TestMainWindow, each
// system's own cases in a class derived from it (tst_main_window_posix.cpp,
// tst_main_window_windows.cpp).

#include <functional>
#include <string>

#include <QObject>

#include "support/program.h"
#include "support/window_driver.h"

class TestMainWindow : public QObject {
    Q_OBJECT

protected:
    korvel::test::Program program_;
    std::string start_;   // the directory the program starts in, no settings file
    std::string mail_;    // three letters, written out of order
    std::string broken_;  // holds a directory named 0009.msg

    std::string SettingsFile() const { return program_.SettingsFile(); }
    korvel::test::RecordingReporter& Reporter() { return program_.Reporter(); }

    // Runs the event loop until the program ends; gives up after five seconds.
    static int RunUntilExit(const std::function<void()>& action) {
        return korvel::test::RunEventLoop(action, 5000);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startUp_data();
    void startUp();
    void windows1252TextsShown();
    void enterInPathBoxScans();
    void scanErrorKeepsEmptyRowAndTypedPath();
    void fileItemsClickTheirButtons_data();
    void fileItemsClickTheirButtons();
    void scanSaveLoadCommands();
    void shortcutsFromAnotherWindow();
    void exitEndsTheProgram_data();
    void exitEndsTheProgram();
    void headerClicksChangeNothing();
    void rowClickSelectsOneRow();
    void layoutAndResize();
    void controlsAsDesigned();
    void fontsDrawnWithFacesOfTheirWidths_data();
    void fontsDrawnWithFacesOfTheirWidths();
    void instructionsTextVerbatim();
    void disabledMainWindowKeepsItsLook_data();
    void disabledMainWindowKeepsItsLook();
    void readableBySceenReaders();
};

namespace korvel::test {

// Holds a directory named 0009.msg, which a scan cannot read.
std::string BrokenDirectory(const Program& program);

}  // namespace korvel::test
