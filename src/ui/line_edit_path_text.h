#pragma once

#include <string>

#include <QString>

#include "mailstore/mail_directory.h"

class QLineEdit;

namespace korvel {

// The path box as the mail directory commands see it: the typed text in the
// file system's encoding. A path put into the box keeps its exact bytes for
// as long as the box shows it unchanged, so a directory whose name is not
// valid in the file system's encoding still scans and saves as itself.
class LineEditPathText final : public PathText {
public:
    explicit LineEditPathText(QLineEdit* edit) : edit_(edit) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QLineEdit* edit_;  // owned by the window that owns this holder
    std::string setBytes_;
    QString setShown_;
};

}  // namespace korvel
