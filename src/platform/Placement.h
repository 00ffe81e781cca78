#pragma once

#include <QList>
#include <QRect>

namespace platform {

// One screen of the desktop: its whole area, and the part of it that windows may cover (without
// panels and docks).
struct ScreenArea {
    QRect geometry;
    QRect available;
};

// The position a window's frame is given: `asked`, each coordinate kept where a frame of any
// size a widget can have (QWIDGETSIZE_MAX) still ends within the range of int. A coordinate
// beyond that is off every screen anyway, and is then brought onto one like any other.
QPoint ReachablePosition(QPoint asked);

// Whether a window's title bar shows on some screen: it can then be seen and grabbed, and the
// window is left where it is.
bool TitleBarShows(const QRect& titleBar, const QList<ScreenArea>& screens);

// The screen nearest to `area` (the first of equals); screens must not be empty.
const ScreenArea& NearestScreen(const QRect& area, const QList<ScreenArea>& screens);

// The top-left corner that moves `frame` the least while bringing it whole into `area`; a frame
// larger than the area keeps its top-left corner in it.
QPoint FitInto(const QRect& frame, const QRect& area);

// A resizable window's frame brought within reach: its size within the nearest screen's area,
// and, when its title bar (the top `titleBarHeight` pixels) shows on no screen, moved just enough
// to stand whole on that screen. Screens must not be empty.
QRect RescueFrame(const QRect& frame, int titleBarHeight, const QList<ScreenArea>& screens);

}  // namespace platform
