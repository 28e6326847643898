/*
 * Acts on real widgets through Qt's own events and reads their state back. Activate waits for the
 * window system and throws when it gives no answer in time, while RunEventLoop reports its time
 * limit through the exit code.
 */
#include "support/window_driver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "ui/drawn_frame.h"

namespace korvel::test {

void Activate(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window)) throw std::runtime_error("not shown");
    QCoreApplication::processEvents();
    window.activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        throw std::runtime_error("not active");
}

bool HasCaptionOnly(const QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags();
    if (flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        return false;
    const bool frameless = flags & Qt::FramelessWindowHint;
    // A window that draws its own frame must be frameless to the window system, or it would show
    // two captions.
    if (const auto* drawn = window.findChild<DrawnFrame*>(QString(), Qt::FindDirectChildrenOnly))
        return frameless && drawn->Frame() != CaptionFrame::None;
    return !frameless && (flags & Qt::WindowTitleHint);
}

bool IsAboutDialog(const QWidget& about) {
    // isVisibleTo leaves out whether the window itself is on the screen, so a hidden window can be
    // asked too.
    return HasCaptionOnly(about) && Child<QPushButton>(about, "Done")->isVisibleTo(&about);
}

int SelectedRow(const QTreeView& list) {
    const QModelIndexList rows = list.selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ClickRow(QTreeView& list, int row) {
    const QRect cell = list.visualRect(list.model()->index(row, 0));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList Numbers(const QAbstractItemModel& model) {
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row)
        numbers << model.index(row, 0).data().toString();
    return numbers;
}

int RunEventLoop(const std::function<void()>& action, int ms) {
    // A zero timer fires once exec() is running; an exit called before that would have no loop to
    // end.
    QTimer::singleShot(0, action);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(ms);
    return QApplication::exec();
}

}  // namespace korvel::test
