#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "ui/command_runner.h"

namespace korvel {

class PrintDialogRunner;
class PrintSubmitter;
class TAbout_Form;
class TForm1;
class TForm2;
class TForm3;
class TForm5;

// What the program and its tests share about the application object: the
// title, the program's icon and the font substitutes. Needs a QApplication.
void PrepareApplication();

// What the program's windows are given from outside.
struct WindowsSetUp {
    // Where the errors of every command are shown.
    ErrorReporter& reporter;
    // The absolute path of the directory the program started in, where the
    // settings file lives.
    std::string startDirectory;
    // The Wine prefix whose drives Windows drive paths typed into the path
    // box name (see ResolveTypedPath); empty: none.
    std::string winePrefix;
    // The print dialog the Print command shows.
    PrintDialogRunner& printDialog;
    // What sends the prints to a printer: the platform's print system, with
    // its waits for it (PlatformPrintSubmitter, or a CupsSubmitter with
    // waits of its own).
    PrintSubmitter& printSubmitter;
    // How long the start-up splash stays.
    std::chrono::milliseconds splashTime{3500};
};

// The program's windows, each created once, in a fixed order; the order is
// also the order in which their creation handlers run. Creating the main
// window reads the settings file and scans; it is then shown centred. Once
// all exist, their signals are connected, once: the main window announces
// what the user asked for, the other windows answer.
class KorvelWindows {
public:
    explicit KorvelWindows(const WindowsSetUp& setUp);
    ~KorvelWindows();
    KorvelWindows(const KorvelWindows&) = delete;
    KorvelWindows& operator=(const KorvelWindows&) = delete;

private:
    void ConnectWindows();

    // Destroyed in reverse order: the later windows go before the main one,
    // as the delete confirmation and the About window, windows of the main
    // window's, must.
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TAbout_Form> about_;
    std::unique_ptr<TForm5> form5_;
};

// The program: chooses the engine that draws the fonts (ChooseFontEngine),
// sets up the application, takes the working directory it was started in as
// the start directory and the Wine prefix the environment names
// (WinePrefixFromEnvironment), creates the windows with the standard error
// box, the platform's print dialog and its print system, and runs the event
// loop until Exit or the closing of the main window. Returns the exit code
// (0).
int RunKorvel(int argc, char** argv);

}  // namespace korvel
