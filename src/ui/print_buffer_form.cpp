#include "ui/print_buffer_form.h"

#include "ui/message_pane.h"

namespace korvel {

TForm3::TForm3(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form3"));
    memo1_.ReplaceWith(InitialBufferLines());
}

void TForm3::FillFromPane(const QPlainTextEdit& pane, QString source) {
    FillFromLayout(memo1_, CapturePaneLayout(pane), std::move(source));
}

}  // namespace korvel
