/*
 * Works out in plain screen coordinates where a window frame may stand, keeping no state.
 * RescueFrame combines the others: the title bar picks the nearest screen, the frame is shrunk to
 * that screen's available area, and it is moved only if the title bar meets no screen's geometry.
 */
#include "platform/Placement.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// Distance between two rectangles along one axis: 0 when they overlap there.
int Gap(int aStart, int aEnd, int bStart, int bEnd) {
    // QRect's right and bottom are inclusive, so areas that merely touch are 1 apart, not 0.
    return std::max({0, bStart - aEnd, aStart - bEnd});
}

long long SquaredDistance(const QRect& a, const QRect& b) {
    const long long dx = Gap(a.left(), a.right(), b.left(), b.right());
    const long long dy = Gap(a.top(), a.bottom(), b.top(), b.bottom());
    return dx * dx + dy * dy;
}

int Fit(int start, int length, int areaStart, int areaLength) {
    // The outer max lets the start edge win when the length exceeds the area: in 0 to 1920, start
    // 1800 with length 300 gives 1620, with length 2500 gives 0.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

constexpr int kWidgetSizeMax = (1 << 24) - 1;  // Qt's QWIDGETSIZE_MAX

int Reachable(int coordinate) {
    constexpr int kLimit = std::numeric_limits<int>::max() - kWidgetSizeMax;
    return std::clamp(coordinate, -kLimit, kLimit);
}

}  // namespace

QPoint ReachablePosition(QPoint asked) {
    return {Reachable(asked.x()), Reachable(asked.y())};
}

bool TitleBarShows(const QRect& titleBar, const QList<ScreenArea>& screens) {
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& screen) {
        return screen.geometry.intersects(titleBar);
    });
}

const ScreenArea& NearestScreen(const QRect& area, const QList<ScreenArea>& screens) {
    return *std::min_element(
        screens.begin(), screens.end(), [&](const ScreenArea& a, const ScreenArea& b) {
            return SquaredDistance(area, a.geometry) < SquaredDistance(area, b.geometry);
        });
}

QPoint FitInto(const QRect& frame, const QRect& area) {
    return {Fit(frame.left(), frame.width(), area.left(), area.width()),
            Fit(frame.top(), frame.height(), area.top(), area.height())};
}

QRect RescueFrame(const QRect& frame, int titleBarHeight, const QList<ScreenArea>& screens) {
    // At least one pixel high, so a frame without a title bar is judged by its top row.
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), std::max(1, titleBarHeight)));
    const QRect& area = NearestScreen(titleBar, screens).available;
    QRect rescued(frame.topLeft(), frame.size().boundedTo(area.size()));
    if (!TitleBarShows(titleBar, screens)) rescued.moveTopLeft(FitInto(rescued, area));
    return rescued;
}

}  // namespace platform
