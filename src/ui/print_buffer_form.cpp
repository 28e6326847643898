#include "ui/print_buffer_form.h"

namespace korvel {

TForm3::TForm3(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form3"));
    buffer_.ReplaceWith(InitialBufferLines());
}

void TForm3::FillFromPane(const QPlainTextEdit& pane) { korvel::FillFromPane(buffer_, pane); }

}  // namespace korvel
