#pragma once

// How the window tests drive the program's windows: an error reporter that
// records what the error box would show, windows and controls found by their
// object names, a window brought to the keyboard, a row clicked, the list's
// numbers and selection, and the event loop run until the program ends.

#include <functional>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui/command_runner.h"

class QAbstractItemModel;
class QTreeView;

namespace korvel::test {

class RecordingReporter final : public ErrorReporter {
public:
    struct Box {
        QString caption;
        QString text;
    };
    void ShowError(const QString& caption, const QString& text) override {
        boxes.append({caption, text});
    }
    QStringList Texts() const {
        QStringList texts;
        for (const Box& box : boxes) texts << box.text;
        return texts;
    }
    QList<Box> boxes;
};

template <typename T>
T* Child(const QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return child;
}

// The program's window named `name` ("Form1", "Form2", "Form3", "About_Form",
// "Form5"), found among the application's windows.
template <typename T>
T& ProgramWindow(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && found->objectName() == name)
            return *found;
    }
    throw std::runtime_error(std::string("no window ") + name);
}

// Whether `window` shows a caption bar and a border and nothing else (no
// system menu, no buttons): drawn by the window system from the window's
// flags or, where the window is frameless to the window system, by Korvel
// (DrawnFrame).
bool HasCaptionOnly(const QWidget& window);

// Whether the About window is the About command's dialog (with a caption
// and its Done button) rather than the frameless splash.
bool IsAboutDialog(const QWidget& about);

// Waits until `window` is shown and makes it the active window (the
// offscreen platform activates every window it shows, a splash included;
// a desktop leaves the keyboard with the main window). Throws when either
// does not happen.
void Activate(QWidget& window);

// A mouse click on the first cell of `row`.
void ClickRow(QTreeView& list, int row);

// The selected row of `list`, or -1.
int SelectedRow(const QTreeView& list);

// The texts of the first column, as the list shows them.
QStringList Numbers(const QAbstractItemModel& model);

// Runs the event loop: `action` first, until the program ends or `ms` have
// passed. Returns the exit code, or -1 when nothing ended the program.
int RunEventLoop(const std::function<void()>& action, int ms);

}  // namespace korvel::test
