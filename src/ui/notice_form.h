#pragma once

#include <QStringList>
#include <QWidget>

class QTextEdit;
class QPushButton;

namespace korvel {

// Form5, "Registration Information": the program's notice, opened beside the
// main window without disabling it. The user may edit the shown text; it is
// kept until the program ends and never saved.
class TForm5 final : public QWidget {
    Q_OBJECT

public:
    TForm5();

    // The notice command (the main window's RegistrationInformation1Click):
    // shows the window and brings it to the front; centred the first time,
    // afterwards where it was last.
    void ShowNotice();

    // The notice's eighteen lines.
    static QStringList NoticeLines();

    QTextEdit* Memo1() const { return memo1_; }
    QPushButton* Done() const { return done_; }

public slots:
    // Hides the window.
    void DoneClick();

private:
    QTextEdit* memo1_;
    QPushButton* done_;
    bool shownBefore_ = false;
};

}  // namespace korvel
