#pragma once

// The window that holds the print buffer. It is never shown.

#include <QWidget>

#include "reading/print_buffer.h"

class QPlainTextEdit;

namespace korvel {

class TForm3 : public QWidget {
    Q_OBJECT

public:
    // Starts with the ten lines of instructions.
    explicit TForm3(QWidget* parent = nullptr);

    // Replaces the buffer by the display lines `pane` shows now, wrapped again
    // at the buffer's own width.
    void FillFromPane(const QPlainTextEdit& pane);

    const TPrintBuffer& Buffer() const { return buffer_; }

private:
    TPrintBuffer buffer_;
};

}  // namespace korvel
