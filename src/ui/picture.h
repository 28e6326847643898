#pragma once

#include <QGuiApplication>
#include <QPixmap>
#include <QString>

namespace korvel {

// A picture compiled into the program (":/pictures/NAME.png"), sharp at any
// scale. Where a screen has more than one device pixel to the logical pixel
// (150 %, 200 %), the picture rendered at twice the size, NAME@2x.png beside
// it, is loaded instead: its file name gives it a device pixel ratio of 2,
// so it keeps the logical size and place of NAME.png and a label cuts it off
// where it cuts off NAME.png. QPixmap, and so the code uic makes of a form's
// pixmap, never looks for the @2x file by itself (QIcon does, but at 150 %
// it still hands out NAME.png).
inline QPixmap Picture(const QString& path) {
    if (qGuiApp->devicePixelRatio() > 1.0) {
        QString sharp = path;
        sharp.insert(path.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
        QPixmap pixmap(sharp);
        if (!pixmap.isNull()) return pixmap;
    }
    return QPixmap(path);
}

}  // namespace korvel
