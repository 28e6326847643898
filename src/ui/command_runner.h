#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace korvel {

// Where the errors that escape a command are shown.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void ShowError(const QString& caption, const QString& text) = 0;
};

// The standard error box: a critical message box with a single OK button that
// blocks input to every window of the program until it is answered.
class MessageBoxReporter final : public ErrorReporter {
public:
    void ShowError(const QString& caption, const QString& text) override;
};

// Runs every command of the program. An error that escapes the command
// abandons it and is shown through the reporter as its message followed by a
// full stop; the program then carries on with the state the command left.
class CommandRunner {
public:
    explicit CommandRunner(ErrorReporter& reporter) : reporter_(reporter) {}

    // Returns false when the command ended with an error.
    bool Run(const std::function<void()>& command) const;

private:
    ErrorReporter& reporter_;
};

}  // namespace korvel
