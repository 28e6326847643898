#pragma once

#include <QFont>
#include <QString>

namespace korvel {

// Fonts are given as character heights in pixels.
inline QFont PixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace korvel
