/*
 * Holds the print buffer, which starts with the initial lines and is replaced at each Fill.
 */
#include "ui/print_buffer_form.h"

namespace korvel {

TForm3::TForm3(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form3"));
    memo1_.ReplaceWith(InitialBufferLines());
}

void TForm3::Fill(const TextViewLayout& pane, const QString& source) {
    FillFromLayout(memo1_, pane, source);
}

}  // namespace korvel
