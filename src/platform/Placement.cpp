#include "platform/Placement.h"

#include <algorithm>

namespace platform {

namespace {

// Distance between two rectangles along one axis: 0 when they overlap there.
int Gap(int aStart, int aEnd, int bStart, int bEnd) {
    return std::max({0, bStart - aEnd, aStart - bEnd});
}

long long SquaredDistance(const QRect& a, const QRect& b) {
    const long long dx = Gap(a.left(), a.right(), b.left(), b.right());
    const long long dy = Gap(a.top(), a.bottom(), b.top(), b.bottom());
    return dx * dx + dy * dy;
}

int Fit(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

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

}  // namespace platform
