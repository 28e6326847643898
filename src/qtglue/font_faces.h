#pragma once

#include <QString>

namespace korvel {

// The faces the windows and the printed page are drawn with. Korvel asks
// for the classic Windows families by name: "MS Sans Serif" for the
// windows' default font, Times New Roman and Arial. Where a system lacks
// one of them, or draws it badly, a face of the same widths is asked for
// instead; each system's unit knows which.

// Before the application object is made: chooses the engine that draws the
// fonts, where the platform's own one draws them badly. Leaves a platform
// that the user named with options of its own as it is.
void ChooseFontEngine();

// Names the stand-ins of the families the system may lack, for the whole
// program. Once, after the application object is made and before any text
// is measured.
void NameFontStandIns();

// The family to ask for to draw `family` (one of the above) on this system:
// `family` itself unless the system draws it badly.
QString FaceFor(const QString& family);

}  // namespace korvel
