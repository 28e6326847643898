// The window tests of the Windows build run under Wine on Qt's offscreen
// platform with the Liberation fonts only (QT_QPA_FONTDIR), where no face
// is named "Arial", "Times New Roman" or "Courier New", and nothing stands
// in for a missing face as fontconfig does on Linux. Linked into every
// window test program of the Windows build, this unit names the same
// metric-compatible faces that fontconfig gives on Linux, so that the
// windows measure their texts as on Linux (and as with Windows' own faces,
// whose widths they share).

#include <QFont>
#include <QString>
#include <QtGlobal>

namespace {

void NameLinuxFontAliases() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

}  // namespace

Q_CONSTRUCTOR_FUNCTION(NameLinuxFontAliases)
