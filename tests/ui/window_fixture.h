#pragma once

// Helpers shared by the window tests: an error reporter that records what
// the error box would show, and access to the main window's controls by
// their object names.

#include <QList>
#include <QString>
#include <QWidget>

#include "support/fixture.h"
#include "ui/command_runner.h"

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

}  // namespace korvel::test
