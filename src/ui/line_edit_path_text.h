#pragma once

#include "mailstore/mail_directory.h"

class QLineEdit;

namespace korvel {

// The path box as the mail directory commands see it: the typed text in the
// file system's encoding.
class LineEditPathText final : public PathText {
public:
    explicit LineEditPathText(QLineEdit* edit) : edit_(edit) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QLineEdit* edit_;  // owned by the window that owns this holder
};

}  // namespace korvel
