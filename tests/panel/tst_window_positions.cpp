// Window positions under a real window manager (openbox on a virtual display): the stored
// position is the frame's, it comes back unchanged run after run, a move by the manager is what
// the close writes, and a position off every screen is brought back onto one.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "PanelFixture.h"
#include "memories-window/MemoriesWindow.h"

using namespace platform;
using panel_testing::PanelFixture;

namespace {

// What an X client program prints, or "" when it fails.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

int Field(const QString& text, const QString& label) {
    const auto match = QRegularExpression(label + R"(:\s*(-?\d+))").match(text);
    return match.hasMatch() ? match.captured(1).toInt() : INT_MIN;
}

// The window's frame on the screen as the X server and the manager see it, not as Qt reports
// it: the client's absolute rectangle widened by the frame extents the manager announces.
// Empty while the manager has not framed the window yet.
QRect FrameOnScreen(const QWidget* window) {
    QCoreApplication::processEvents();  // sends what Qt still holds for the X server
    const QString id = QString::number(window->winId());
    const QString extents = Run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"});
    const auto match = QRegularExpression(R"(= (\d+), (\d+), (\d+), (\d+))").match(extents);
    if (!match.hasMatch()) return {};
    const QString info = Run("xwininfo", {"-id", id});
    if (!info.contains("IsViewable")) return {};
    const QRect client(Field(info, "Absolute upper-left X"), Field(info, "Absolute upper-left Y"),
                       Field(info, "Width"), Field(info, "Height"));
    return client.adjusted(-match.captured(1).toInt(), -match.captured(3).toInt(),
                           match.captured(2).toInt(), match.captured(4).toInt());
}

// Waits until the manager has framed the window and left it in place.
QRect SettledFrame(const QWidget* window) {
    QRect last;
    int same = 0;
    for (int round = 0; round < 100 && same < 3; ++round) {
        QTest::qWait(30);
        const QRect now = FrameOnScreen(window);
        same = (!now.isEmpty() && now == last) ? same + 1 : 0;
        last = now;
    }
    return last;
}

void StorePositions(QPoint main, QPoint setup) {
    PanelFixture::Store(settings::kForm1Left, QString::number(main.x()));
    PanelFixture::Store(settings::kForm1Top, QString::number(main.y()));
    PanelFixture::Store(settings::kForm2Left, QString::number(setup.x()));
    PanelFixture::Store(settings::kForm2Top, QString::number(setup.y()));
}

// Asks the manager to move the window's frame, as another program (a pager, a script) would.
void MoveFrame(const QWidget* window, QPoint topLeft) {
    QVERIFY(QProcess::execute("wmctrl",
                              {"-i", "-r", QString::number(window->winId()), "-e",
                               QString("0,%1,%2,-1,-1").arg(topLeft.x()).arg(topLeft.y())}) == 0);
}

// Whether the X server shows the window: mapped, and not minimised away by the manager.
bool Viewable(const QWidget* window) {
    QCoreApplication::processEvents();
    return Run("xwininfo", {"-id", QString::number(window->winId())}).contains("IsViewable");
}

// Asks the manager to minimise the window, as its title bar's button does.
void Minimise(const QWidget* window) {
    QVERIFY(QProcess::execute("xdotool", {"windowminimize", QString::number(window->winId())}) ==
            0);
}

// Asks the manager to close the window, as its close box does.
void CloseByManager(const QWidget* window) {
    QVERIFY(QProcess::execute("wmctrl", {"-i", "-c", QString::number(window->winId())}) == 0);
}

// The corner nearest to `asked` at which a frame of `size` stands whole on `screen`.
QPoint NearestWholeOnScreen(QPoint asked, QSize size, const QRect& screen) {
    const auto axis = [](qint64 at, qint64 length, qint64 start, qint64 end) {
        return int(std::clamp(at, start, end - length + 1));
    };
    return {axis(asked.x(), size.width(), screen.left(), screen.right()),
            axis(asked.y(), size.height(), screen.top(), screen.bottom())};
}

QPoint StoredPosition(const settings::NumberValue& left, const settings::NumberValue& top) {
    return {PanelFixture::Stored(left).toInt(), PanelFixture::Stored(top).toInt()};
}

// The panel started with both windows at their stored places, (120, 80) and (400, 300), shown
// and settled there.
struct BothWindowsShown : PanelFixture {
    BothWindowsShown() {
        StorePositions({120, 80}, {400, 300});
        Start();
        Quarnel->Setup1->Click();
        SettledFrame(Quarnel);
        SettledFrame(Quarnel2);
    }
};

}  // namespace

class WindowPositionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == "xcb", "runs on an X display with a manager");
    }

    // Placed at the stored positions and closed unmoved, run after run: nothing drifts, and the
    // frames stand exactly where stored, the setup window also when shown a second time.
    void positionsSurviveRestarts() {
        {
            PanelFixture panel;
            StorePositions({120, 80}, {400, 300});
        }
        for (int run = 0; run < 3; ++run) {
            PanelFixture panel(PanelFixture::KeepStore);
            panel.Start();
            QCOMPARE(SettledFrame(Quarnel).topLeft(), QPoint(120, 80));
            for (int showing = 0; showing < 2; ++showing) {
                Quarnel->Setup1->Click();
                QCOMPARE(SettledFrame(Quarnel2).topLeft(), QPoint(400, 300));
                Quarnel2->close();  // its close box is what stores its position
                QCOMPARE(StoredPosition(settings::kForm2Left, settings::kForm2Top),
                         QPoint(400, 300));
            }
            QCOMPARE(QPoint(Quarnel->Left(), Quarnel->Top()), QPoint(120, 80));
            panel.CloseMain();
            QCOMPARE(StoredPosition(settings::kForm1Left, settings::kForm1Top), QPoint(120, 80));
        }
    }

    // The manager moves the frames (as a drag by the title bar does); the closes write where
    // the frames went. Minimising afterwards changes nothing of that.
    void movedByManager_data() {
        QTest::addColumn<bool>("minimiseFirst");
        QTest::newRow("normal") << false;
        QTest::newRow("minimised") << true;
    }
    void movedByManager() {
        QFETCH(bool, minimiseFirst);
        BothWindowsShown panel;
        MoveFrame(Quarnel, {333, 222});
        MoveFrame(Quarnel2, {600, 500});
        QCOMPARE(SettledFrame(Quarnel).topLeft(), QPoint(333, 222));
        QCOMPARE(SettledFrame(Quarnel2).topLeft(), QPoint(600, 500));
        Quarnel2->close();
        QCOMPARE(StoredPosition(settings::kForm2Left, settings::kForm2Top), QPoint(600, 500));
        if (minimiseFirst) {
            Quarnel->showMinimized();
            QTRY_VERIFY(FrameOnScreen(Quarnel).isEmpty());  // unmapped by the manager
        }
        panel.CloseMain();
        QCOMPARE(StoredPosition(settings::kForm1Left, settings::kForm1Top), QPoint(333, 222));
    }

    // The setup window belongs to the main window: minimising the main window takes it off the
    // screen too, and restoring the main window brings it back. The main window still reads
    // normal meanwhile, so its close writes where it stood.
    void setupWindowMinimisesWithTheMain() {
        BothWindowsShown panel;
        const QString transientFor =
            Run("xprop", {"-id", QString::number(Quarnel2->winId()), "WM_TRANSIENT_FOR"});
        QVERIFY2(transientFor.contains(QString("0x%1").arg(Quarnel->winId(), 0, 16)),
                 qPrintable(transientFor));
        Minimise(Quarnel);
        QTRY_VERIFY(!Viewable(Quarnel));
        QTRY_VERIFY(!Viewable(Quarnel2));
        QCOMPARE(Quarnel->WindowState(), TWindowState::wsNormal);
        QVERIFY(QProcess::execute("wmctrl", {"-i", "-a", QString::number(Quarnel->winId())}) == 0);
        QTRY_VERIFY(Viewable(Quarnel));
        QTRY_VERIFY(Viewable(Quarnel2));
        QCOMPARE(SettledFrame(Quarnel2).topLeft(), QPoint(400, 300));
        Minimise(Quarnel);
        QTRY_VERIFY(!Viewable(Quarnel2));
        panel.CloseMain();
        QCOMPARE(StoredPosition(settings::kForm1Left, settings::kForm1Top), QPoint(120, 80));
    }

    // A minimised setup window closed by the manager hides and leaves its stored position as
    // it was; the main window's close afterwards does not write it either.
    void minimisedSetupWindowClosesWithoutSaving() {
        BothWindowsShown panel;
        MoveFrame(Quarnel2, {600, 500});
        QCOMPARE(SettledFrame(Quarnel2).topLeft(), QPoint(600, 500));
        Minimise(Quarnel2);
        QTRY_VERIFY(!Viewable(Quarnel2));
        CloseByManager(Quarnel2);
        QTRY_VERIFY(!Quarnel2->isVisible());
        QCOMPARE(StoredPosition(settings::kForm2Left, settings::kForm2Top), QPoint(400, 300));
        panel.CloseMain();
        QCOMPARE(StoredPosition(settings::kForm2Left, settings::kForm2Top), QPoint(400, 300));
    }

    // Setting a shown window's position moves its frame there, and reads back as set.
    void settingMovesTheFrame() {
        PanelFixture panel;
        panel.Start();
        Quarnel->Setup1->Click();
        SettledFrame(Quarnel);
        SettledFrame(Quarnel2);
        for (TForm* form : {static_cast<TForm*>(Quarnel), static_cast<TForm*>(Quarnel2)}) {
            form->SetLeft(250);
            form->SetTop(150);
            QCOMPARE(SettledFrame(form).topLeft(), QPoint(250, 150));
            QCOMPARE(QPoint(form->Left(), form->Top()), QPoint(250, 150));
        }
    }

    // Positions off every screen (a monitor gone, a hand-edited file), up to the integer limits,
    // come up whole on the screen, moved no further than needed; the closes store where they
    // came up.
    void offScreenComesBack_data() {
        QTest::addColumn<QPoint>("main");
        QTest::addColumn<QPoint>("setup");
        QTest::newRow("far off") << QPoint(-30000, 99999) << QPoint(5000, -5000);
        QTest::newRow("near the integer limit")
            << QPoint(100, INT_MAX) << QPoint(INT_MAX - 47, INT_MAX - 47);
        QTest::newRow("near the lowest integer") << QPoint(INT_MIN, 100) << QPoint(150, INT_MIN);
    }
    void offScreenComesBack() {
        QFETCH(QPoint, main);
        QFETCH(QPoint, setup);
        PanelFixture panel;
        StorePositions(main, setup);
        panel.Start();
        Quarnel->Setup1->Click();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect mainFrame = SettledFrame(Quarnel);
        const QRect setupFrame = SettledFrame(Quarnel2);
        QCOMPARE(mainFrame.topLeft(), NearestWholeOnScreen(main, mainFrame.size(), screen));
        QCOMPARE(setupFrame.topLeft(), NearestWholeOnScreen(setup, setupFrame.size(), screen));
        QCOMPARE(QPoint(Quarnel->Left(), Quarnel->Top()), mainFrame.topLeft());
        Quarnel2->close();
        QCOMPARE(StoredPosition(settings::kForm2Left, settings::kForm2Top), setupFrame.topLeft());
        panel.CloseMain();
        QCOMPARE(StoredPosition(settings::kForm1Left, settings::kForm1Top), mainFrame.topLeft());
    }

    // The Memories window's stored place, off every screen or larger than any: its size comes
    // within the nearest screen, and a title bar off every screen is brought back whole onto it,
    // moved no further than needed; a title bar that shows stays where it was.
    void memoriesPlaceRescued_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("moved");
        QTest::newRow("off every screen, too large") << QRect(-5000, -5000, 100000, 100000) << true;
        QTest::newRow("far right and down") << QRect(9000, 7000, 500, 300) << true;
        QTest::newRow("on the screen, too large") << QRect(200, 150, 100000, 100000) << false;
    }
    void memoriesPlaceRescued() {
        QFETCH(QRect, stored);
        QFETCH(bool, moved);
        PanelFixture panel;
        PanelFixture::Store(settings::kMemoriesLeft, QString::number(stored.x()));
        PanelFixture::Store(settings::kMemoriesTop, QString::number(stored.y()));
        PanelFixture::Store(settings::kMemoriesWidth, QString::number(stored.width()));
        PanelFixture::Store(settings::kMemoriesHeight, QString::number(stored.height()));
        panel.Start();
        Quarnel->Memories1->Click();
        QWidget* window = Quarnel->MemoriesWindow();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = SettledFrame(window);
        QVERIFY2(frame.width() <= screen.width() && frame.height() <= screen.height(),
                 qPrintable(QString("%1x%2").arg(frame.width()).arg(frame.height())));
        if (moved) {
            QCOMPARE(frame.topLeft(), NearestWholeOnScreen(stored.topLeft(), frame.size(), screen));
            QVERIFY(screen.contains(frame));
        } else {
            QCOMPARE(frame.topLeft(), stored.topLeft());
        }
        window->close();
        QCOMPARE(StoredPosition(settings::kMemoriesLeft, settings::kMemoriesTop), frame.topLeft());
    }
};

QTEST_MAIN(WindowPositionsTest)
#include "tst_window_positions.moc"
