#include "ui/enabled_look.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace korvel {

namespace {

// The application's style, except that a control of a disabled window is
// drawn as if it were enabled: styles draw the faces of disabled controls
// flat and their pictures greyed, whatever the palette says. Only what a
// control asks for itself is changed; the style's own drawing of parts that
// it shows disabled (a scroll bar arrow at its end) is left as it is.
class EnabledLookStyle final : public QProxyStyle {
public:
    EnabledLookStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        AsEnabled(option, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        AsEnabled(option, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        AsEnabled(option,
                  [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
    }
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole) const override {
        // A label's text, asked for by the label itself.
        if (depth_ == 0) enabled = true;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override {
        // A label's picture, asked for by the label itself.
        if (depth_ == 0 && mode == QIcon::Disabled) return pixmap;
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    }

private:
    // Draws with the option marked enabled when the control asked for a
    // disabled drawing, then puts the option's state back. A disabled
    // control takes no input, so it shows no hover either. The option is
    // the control's own, made for this drawing.
    template <typename Draw>
    void AsEnabled(const QStyleOption* option, Draw draw) const {
        ++depth_;
        if (depth_ > 1 || !option || (option->state & State_Enabled)) {
            draw();
        } else {
            auto* own = const_cast<QStyleOption*>(option);
            const State state = own->state;
            own->state = (state | State_Enabled) & ~State_MouseOver;
            draw();
            own->state = state;
        }
        --depth_;
    }

    // How deep in the style's own drawing the current call is: 1 for what a
    // control asks for, more for the parts the style draws for it.
    mutable int depth_ = 0;
};

// Gives the widget's disabled colour group the colours of its active one.
void DisabledColoursAsActive(QWidget& widget) {
    QPalette palette = widget.palette();
    for (int index = 0; index < QPalette::NColorRoles; ++index) {
        const auto role = static_cast<QPalette::ColorRole>(index);
        if (role == QPalette::NoRole) continue;
        palette.setBrush(QPalette::Disabled, role, palette.brush(QPalette::Active, role));
    }
    widget.setPalette(palette);
}

}  // namespace

void KeepEnabledLook(QWidget& window) {
    // What the controls paint themselves (texts, the list's rows, the pane)
    // takes the colours of the palette: the window's reaches every control
    // that has none of its own, and those that have (the list's selection,
    // the pane's silver background) get the same treatment. What the style
    // paints for them comes from the style above. Windows of their own
    // (menus) are left alone: none of them opens while the window is
    // disabled.
    auto* style = new EnabledLookStyle;
    style->setParent(&window);
    DisabledColoursAsActive(window);
    window.setStyle(style);
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isWindow()) continue;
        if (control->testAttribute(Qt::WA_SetPalette)) DisabledColoursAsActive(*control);
        control->setStyle(style);
    }
}

}  // namespace korvel
