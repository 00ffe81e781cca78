#pragma once

#include <QStringList>

namespace platform {

// The families the windows' definition font is looked for in, best first, as the platform has
// them: on Windows "MS Sans Serif", the font the windows are laid out in, then "Microsoft Sans
// Serif" and "Tahoma" (DefinitionFontFamiliesWin32.cpp); elsewhere "Liberation Sans", "Arial",
// "Helvetica", and the system's sans-serif (DefinitionFontFamiliesPosix.cpp).
QStringList DefinitionFontFamilies();

}  // namespace platform
