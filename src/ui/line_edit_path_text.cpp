#include "ui/line_edit_path_text.h"

#include <QLineEdit>

#include "reading/text_codec.h"

namespace korvel {

std::string LineEditPathText::Text() const { return PathToBytes(edit_->text()); }

void LineEditPathText::SetText(const std::string& text) { edit_->setText(PathFromBytes(text)); }

}  // namespace korvel
