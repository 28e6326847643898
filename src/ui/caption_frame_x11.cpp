/*
 * Asks an X11 window manager for a caption and border without further buttons, through the Motif
 * hints property. AskForCaptionFrame attaches an event filter to the window, and the filter writes
 * the property again each time the window is shown or gets a new native handle. On platforms other
 * than X11 nothing is written.
 */
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include "ui/caption_frame.h"

namespace korvel {

namespace {

// The Motif window manager hints (_MOTIF_WM_HINTS): flags, functions,
// decorations, input mode, status.
constexpr std::uint32_t kHintFunctions = 1U << 0;
constexpr std::uint32_t kHintDecorations = 1U << 1;
constexpr std::uint32_t kFunctionResize = 1U << 1;
constexpr std::uint32_t kFunctionMove = 1U << 2;
constexpr std::uint32_t kDecorationBorder = 1U << 1;
constexpr std::uint32_t kDecorationResizeHandles = 1U << 2;
constexpr std::uint32_t kDecorationTitle = 1U << 3;

// The first value says which of the following fields count. A fixed frame gives 3, 4, 10, 0, 0 and
// a sizeable one 3, 6, 14, 0, 0.
std::array<std::uint32_t, 5> CaptionFrameHints(FrameSizing sizing) {
    const bool sizeable = sizing == FrameSizing::Sizeable;
    return {kHintFunctions | kHintDecorations, kFunctionMove | (sizeable ? kFunctionResize : 0U),
            kDecorationBorder | kDecorationTitle | (sizeable ? kDecorationResizeHandles : 0U), 0U,
            0U};
}

void WriteHints(QWidget& window, FrameSizing sizing) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without a native window there is nothing to write to yet, and calling winId() below would
    // force its creation; the filter tries again at the next event.
    if (!x11 || !x11->connection() || !window.testAttribute(Qt::WA_WState_Created)) return;
    xcb_connection_t* connection = x11->connection();
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    // The 0 lets the server create the atom if it does not exist, and the length leaves out the
    // closing NUL. The reply is allocated with malloc, hence std::free.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName),
                              nullptr),
        &std::free);
    if (!atom) return;
    const auto hints = CaptionFrameHints(sizing);
    // The property's type is the same atom as its name, and the data are five 32-bit values that
    // replace any hints Qt wrote before.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), atom->atom, atom->atom, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    // xcb buffers requests, so this sends the change out at once.
    xcb_flush(connection);
}

// Writes the hints whenever Qt may have written its own: when the native
// window is made (changing the flags makes a new one) and before each
// showing, which is when a window manager reads them.
class CaptionFrameHinter final : public QObject {
public:
    CaptionFrameHinter(QWidget& window, FrameSizing sizing)
        : QObject(&window), window_(window), sizing_(sizing) {
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Frameless windows and widgets embedded in another window have no frame to ask for.
        if (watched == &window_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) &&
            window_.isWindow() && !(window_.windowFlags() & Qt::FramelessWindowHint)) {
            WriteHints(window_, sizing_);
        }
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

private:
    QWidget& window_;
    FrameSizing sizing_;
};

}  // namespace

void AskForCaptionFrame(QWidget& window, FrameSizing sizing) {
    // The window becomes the parent and deletes the filter, so the reference it holds does not
    // outlive the window.
    new CaptionFrameHinter(window, sizing);
}

}  // namespace korvel
