#pragma once

#include <QFont>
#include <QString>

#include "font_faces.h"

namespace korvel {

// Fonts are given as character heights in pixels, drawn with the face this
// system draws `family` with (FaceFor).
inline QFont PixelFont(const QString& family, int pixels) {
    QFont font(FaceFor(family));
    font.setPixelSize(pixels);
    return font;
}

}  // namespace korvel
