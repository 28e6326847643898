#pragma once

// Form3, the window that holds the print buffer as the lines of its memo. It
// is never shown.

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
    // at the buffer's own width; `source` is the shown message's file name.
    void FillFromPane(const QPlainTextEdit& pane, QString source = {});

    // The print buffer.
    const TPrintBuffer& Memo1() const { return memo1_; }

private:
    TPrintBuffer memo1_;
};

}  // namespace korvel
