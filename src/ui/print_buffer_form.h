#pragma once

// Form3, the window that holds the print buffer as the lines of its memo. It
// is never shown.

#include <QWidget>

#include "reading/print_buffer.h"
#include "reading/text_wrap.h"

namespace korvel {

class TForm3 : public QWidget {
    Q_OBJECT

public:
    // Starts with the ten lines of instructions.
    explicit TForm3(QWidget* parent = nullptr);

    // The print buffer.
    const TPrintBuffer& Memo1() const { return memo1_; }

public slots:
    // Replaces the buffer by the display lines of the message pane laid out
    // as `pane` says, wrapped again at the buffer's own width; `source` is
    // the shown message's file name.
    void Fill(const TextViewLayout& pane, const QString& source = {});

private:
    TPrintBuffer memo1_;
};

}  // namespace korvel
