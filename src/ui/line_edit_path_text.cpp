/*
 * Keeps the last path set both as bytes and as decoded text, so an unedited box gives back the
 * original bytes.
 */
#include "ui/line_edit_path_text.h"

#include <QLineEdit>

#include "qtglue/text_codec.h"

namespace korvel {

std::string LineEditPathText::Text() const {
    const QString shown = edit_->text();
    // Compares text, not edits: retyping the same path also returns the stored bytes.
    if (shown == setShown_) return setBytes_;
    return PathToBytes(shown);
}

void LineEditPathText::SetText(const std::string& text) {
    setBytes_ = text;
    setShown_ = PathFromBytes(text);
    edit_->setText(setShown_);
}

}  // namespace korvel
