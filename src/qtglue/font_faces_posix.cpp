#include "font_faces.h"

// Linux desktops: fontconfig finds the metric-compatible faces that stand in
// for Times New Roman and Arial (the Liberation fonts) by itself. It knows no "MS Sans Serif": Qt
// is told the faces that draw it at the same widths.

#include <QFont>
#include <QStringList>

namespace korvel {

// Qt draws with FreeType through fontconfig here: nothing to choose.
void ChooseFontEngine() {}

void NameFontStandIns() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans")});
}

QString FaceFor(const QString& family) { return family; }

}  // namespace korvel
