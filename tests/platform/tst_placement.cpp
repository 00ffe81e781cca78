// Where a window comes up: left alone while its title bar shows on a screen, else moved just
// enough to stand whole on the nearest screen, also from positions at the integer limits.
#include <QTest>
#include <climits>

#include "platform/Placement.h"

using platform::FitInto;
using platform::NearestScreen;
using platform::ScreenArea;
using platform::TitleBarShows;

namespace {

// Two monitors side by side of different heights; the left one has a 30-pixel panel on top.
const QList<ScreenArea> kScreens = {
    {QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
    {QRect(1920, 0, 1280, 1440), QRect(1920, 0, 1280, 1440)},
};

// Where a frame of 470 x 240 with a 20-pixel title bar ends up when asked for `corner`.
QPoint Placed(QPoint asked) {
    const QPoint corner = platform::ReachablePosition(asked);
    const QRect frame(corner, QSize(470, 240));
    const QRect titleBar(corner, QSize(470, 20));
    if (TitleBarShows(titleBar, kScreens)) return corner;
    return FitInto(frame, NearestScreen(titleBar, kScreens).available);
}

}  // namespace

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void placed_data() {
        QTest::addColumn<QPoint>("asked");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("on the left screen") << QPoint(50, 50) << QPoint(50, 50);
        QTest::newRow("under the panel") << QPoint(50, 0) << QPoint(50, 0);
        QTest::newRow("title bar partly off") << QPoint(-400, -10) << QPoint(-400, -10);
        QTest::newRow("below the left screen, on the right one")
            << QPoint(2000, 1300) << QPoint(2000, 1300);
        QTest::newRow("title bar just above") << QPoint(100, -20) << QPoint(100, 30);
        QTest::newRow("far left and below") << QPoint(-30000, 99999) << QPoint(0, 840);
        QTest::newRow("far right") << QPoint(5000, 100) << QPoint(2730, 100);
        QTest::newRow("below the left screen, nearer the right one")
            << QPoint(1400, 1200) << QPoint(1920, 1200);
        QTest::newRow("below the left screen") << QPoint(100, 1200) << QPoint(100, 840);
        QTest::newRow("at the integer limit, below the taller screen")
            << QPoint(100, INT_MAX) << QPoint(1920, 1200);
        QTest::newRow("near the integer limit, both")
            << QPoint(INT_MAX - 47, INT_MAX - 47) << QPoint(2730, 1200);
        QTest::newRow("at the lowest integer") << QPoint(INT_MIN, INT_MIN) << QPoint(0, 30);
    }
    void placed() {
        QFETCH(QPoint, asked);
        QFETCH(QPoint, placed);
        QCOMPARE(Placed(asked), placed);
    }

    // A frame larger than the area keeps its top-left corner in it.
    void largerThanTheScreen() {
        QCOMPARE(FitInto(QRect(-50, -50, 3000, 2000), QRect(0, 30, 1920, 1050)), QPoint(0, 30));
    }
};

QTEST_GUILESS_MAIN(PlacementTest)
#include "tst_placement.moc"
