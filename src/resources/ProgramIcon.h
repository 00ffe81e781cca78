#pragma once

#include <QIcon>

// The program icon of both windows, from the PNGs built into the program (src/resources/icons),
// one for each size the window system may ask for. Ready-made pixmaps cost a start neither an
// SVG renderer nor an icon plugin.
QIcon ProgramIcon();
