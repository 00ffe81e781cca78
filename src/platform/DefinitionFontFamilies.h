#pragma once

#include <QStringList>

namespace platform {

// The families the windows' definition font is looked for in, best first, as the platform has
// them: on Windows "MS Sans Serif", the font the windows are laid out in, then "Microsoft Sans
// Serif" and "Tahoma" (Win32DefinitionFontFamilies.cpp); elsewhere "Liberation Sans", "Arial",
// "Helvetica", and the system's sans-serif (DefinitionFontFamilies.cpp).
QStringList DefinitionFontFamilies();

}  // namespace platform
