#include "font_faces.h"

// Windows, and Windows programs under Wine.
//
// "MS Sans Serif" is a bitmap font; Windows has drawn its design as an
// outline face, "Microsoft Sans Serif", since Windows 2000, and Korvel asks
// for that one where it is installed, sharp at every scale. Wine has no
// Microsoft Sans Serif, and its own "MS Sans Serif", where it is installed
// at all, keeps to its few bitmap sizes at any scale: Liberation Sans draws
// it there, as on Linux.
//
// Wine has no Times New Roman or Arial of its own either. For a family it
// lacks it draws a wider face, which cuts texts short, and whose outlines
// its printer driver cannot embed, so printed pages come out blank. Qt is
// told the Liberation fonts of the same widths, which Wine lists from the
// system it runs on; they are drawn only where the family itself is
// missing, so Windows' own faces, and any a player gave Wine, still serve.
//
// Under Wine, Windows' own drawing of fonts (GDI, which Qt uses by default)
// drops strokes of some letters, the capital I of Liberation Sans at 11
// pixels among them, and spaces others apart. Qt's own FreeType engine
// draws the same fonts whole; Qt prints its text as outlines then, which no
// printer driver has to embed. Real Windows keeps its own drawing.

#include <windows.h>

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QtGlobal>

namespace korvel {

namespace {

// Wine's system library names Wine's version; Windows' own has no such call.
bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

void ChooseFontEngine() {
    if (!UnderWine()) return;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "windows") return;
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

void NameFontStandIns() {
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

QString FaceFor(const QString& family) {
    if (family != QLatin1String("MS Sans Serif")) return family;
    for (const QString& face : QFont::substitutes(family)) {
        if (QFontDatabase::hasFamily(face)) return face;
    }
    return family;
}

}  // namespace korvel
