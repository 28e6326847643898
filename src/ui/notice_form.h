#pragma once

#include <memory>

#include <QStringList>
#include <QWidget>

namespace Ui {
class TForm5;
}

namespace korvel {

// Form5, "Registration Information": the program's notice, opened beside the
// main window without disabling it. The user may edit the shown text; it is
// kept until the program ends and never saved.
class TForm5 final : public QWidget {
    Q_OBJECT

public:
    TForm5();
    ~TForm5() override;

public slots:
    // The notice command (asked for by the main window's
    // RegistrationInformation1Click): shows the window and brings it to the
    // front; centred the first time, afterwards where it was last.
    void ShowNotice();
    // Hides the window.
    void DoneClick();

private:
    std::unique_ptr<Ui::TForm5> ui_;
    bool shownBefore_ = false;
};

}  // namespace korvel
