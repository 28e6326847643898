#pragma once

#include <memory>

#include "ui/command_runner.h"

namespace korvel {

class TForm1;

// What the program and its tests share about the application object: the
// title, the program's icon and the font substitutes. Needs a QApplication.
void PrepareApplication();

// The program's windows, each created once, in a fixed order; the order is
// also the order in which their creation handlers run. Creating the main
// window reads the settings file and scans; it is then shown centred.
class KorvelWindows {
public:
    explicit KorvelWindows(ErrorReporter& reporter);
    ~KorvelWindows();
    KorvelWindows(const KorvelWindows&) = delete;
    KorvelWindows& operator=(const KorvelWindows&) = delete;

    TForm1& Form1() const { return *form1_; }

private:
    std::unique_ptr<TForm1> form1_;
};

// The program: sets up the application, creates the windows and runs the
// event loop until Exit or the closing of the main window. Returns the exit
// code (0).
int RunKorvel(int argc, char** argv);

}  // namespace korvel
