#include "ui/command_runner.h"

#include <exception>

#include <QApplication>
#include <QMessageBox>

#include "qtglue/text_codec.h"
#include "ui/texts.h"

namespace korvel {

void MessageBoxReporter::ShowError(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool CommandRunner::Run(const std::function<void()>& command) const {
    QString message;
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        // GeneralError and IoError included. Their texts are fixed ASCII
        // texts with, at most, names and words from outside, each written as
        // PathToBytes writes them: a file's or a printer's name, the print
        // scheduler's reason.
        message = PathFromBytes(e.what());
    }
    reporter_.ShowError(QString::fromLatin1(kApplicationTitle), message + u'.');
    return false;
}

}  // namespace korvel
