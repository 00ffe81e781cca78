// Input queued by the X server itself while the panel is busy, on a virtual display with openbox:
// real clicks and keys (xdotool, through the XTEST extension) and the manager's close request.
// Every click counts, also one made before a close request: the close comes after it, and a
// second request closes at once; a held key's repeats are merged, typed characters never are.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "PanelFixture.h"
#include "platform/InputGate.h"
#include "receiver/Commands.h"

using panel_testing::PanelFixture;
using std::chrono::milliseconds;

namespace {

// The panel with its input gate, pausing for real and counting the commands.
struct PausingPanel : PanelFixture {
    PausingPanel() {
        Start();
        ClearRecords();
        commands = 0;  // the start's own command
    }
    // Shown, framed by the manager, and taking the input.
    static bool Ready() {
        Quarnel->activateWindow();
        return QTest::qWaitForWindowActive(Quarnel);
    }
    std::size_t commands = 0;
    core::ScopedSleepOverride realPause{[this](unsigned ms) {
        ++commands;
        std::this_thread::sleep_for(milliseconds(ms));
    }};
    platform::TInputGate gate;
};

// Counts the presses the window system hands the main window, as they come: made after the
// panel's input gate, it sees them before the gate holds them back.
struct PressCounter : QObject {
    PressCounter() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && event->spontaneous() &&
            watched == Quarnel->windowHandle())
            ++presses;
        return false;
    }
    std::size_t presses = 0;
};

// Runs an X client to its end while the GUI thread waits, so what it causes stays queued.
void RunBlocking(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(30000) && process.exitCode() == 0,
             qPrintable(program + ": " + process.readAllStandardError()));
}

// Clicks `button` `count` times as fast as a user can, the X server queueing the clicks while
// the GUI thread is blocked.
void QueueClicks(const QWidget* button, int count) {
    const QPoint centre = button->mapToGlobal(button->rect().center());
    RunBlocking("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                            "click", "--repeat", QString::number(count), "--delay", "2", "1"});
}

// Clicks at a point on the screen while the GUI thread goes on handling what comes.
void ClickAt(QPoint point) {
    QProcess click;
    click.start("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()),
                            "click", "1"});
    QTRY_COMPARE(click.state(), QProcess::NotRunning);
    QCOMPARE(click.exitCode(), 0);
}

// Asks the manager to close the main window, as its close box does, and gives the manager the
// time to pass the request on while the GUI thread is still blocked.
void QueueClose() {
    RunBlocking("wmctrl", {"-i", "-c", QString::number(Quarnel->winId())});
    std::this_thread::sleep_for(milliseconds(300));
}

// The xdotool words that click the middle of `button`.
QString ClickWords(const QWidget* button) {
    const QPoint centre = button->mapToGlobal(button->rect().center());
    return QString("mousemove %1 %2 click 1").arg(centre.x()).arg(centre.y());
}

// Initialize's twelve commands as the receiver gets them.
std::vector<std::string> InitializeCommands() {
    std::vector<std::string> commands;
    commands.reserve(receiver::kInitializeTexts.size() + 1);
    for (std::string_view text : receiver::kInitializeTexts)
        commands.push_back(std::string(text) + "\r\n");
    return commands;
}

}  // namespace

class QueuedInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(QApplication::platformName() == "xcb", "runs on an X display with a manager");
    }

    // 20 clicks on ">" are queued, then the close: every click the window system handed over
    // before the close sends its command, then the window closes and nothing more comes.
    void queuedClicksBeforeTheCloseCount() {
        PausingPanel panel;
        QVERIFY(panel.Ready());
        const PressCounter pressed;
        QueueClicks(Quarnel->Button8, 20);
        QueueClose();
        QTRY_VERIFY_WITH_TIMEOUT(platform::Application().Ended(), 60000);
        QVERIFY(pressed.presses >= 10);
        QCOMPARE(panel.commands, pressed.presses);
        QVERIFY(PanelFixture::Stored(settings::kForm1Left) != "<none>");  // the close's writing
        const std::size_t atClose = panel.commands;
        QTest::qWait(500);
        QCOMPARE(panel.commands, atClose);
    }

    // Initialize, then Off and the close box while Initialize's commands go out: Off is sent
    // after Initialize's twelve commands, then the window closes. A second close request in
    // that time closes at once, and Off is never sent.
    void clickBeforeTheCloseIsSent_data() {
        QTest::addColumn<int>("closeRequests");
        QTest::addColumn<bool>("offSent");
        QTest::newRow("one close") << 1 << true;
        QTest::newRow("asked twice") << 2 << false;
    }
    void clickBeforeTheCloseIsSent() {
        QFETCH(int, closeRequests);
        QFETCH(bool, offSent);
        PausingPanel panel;
        QVERIFY(panel.Ready());
        QString user = "xdotool " + ClickWords(Quarnel->Button2) + " sleep 0.3 " +
                       ClickWords(Quarnel->Button5);
        for (int i = 0; i < closeRequests; ++i)
            user += " && wmctrl -i -c " + QString::number(Quarnel->winId());
        QProcess acting;
        acting.start("sh", {"-c", user});
        QTRY_VERIFY_WITH_TIMEOUT(platform::Application().Ended(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(acting.state(), QProcess::NotRunning, 10000);
        QCOMPARE(acting.exitCode(), 0);
        std::vector<std::string> expected = InitializeCommands();
        if (offSent) expected.push_back(std::string(receiver::kOff) + "\r\n");
        QCOMPARE(panel.Writes(), expected);
        QVERIFY(PanelFixture::Stored(settings::kForm1Left) != "<none>");
    }

    // Without a close every queued click still counts: each press the window system hands the
    // panel is one command. (Under load the window manager, which takes a press on a window for
    // its own focus-and-raise before letting it through, now and then keeps a press of a fast
    // run for itself; such a press never reaches the panel.)
    void everyQueuedClickCounts() {
        PausingPanel panel;
        QVERIFY(panel.Ready());
        const PressCounter pressed;
        QueueClicks(Quarnel->Button8, 20);
        QTRY_VERIFY_WITH_TIMEOUT(pressed.presses >= 10 && panel.commands == pressed.presses &&
                                     !platform::TInputGate::Holding(),
                                 20000);
        QTest::qWait(500);
        QCOMPARE(panel.commands, pressed.presses);
        QCOMPARE(panel.Writes().size(), pressed.presses);
    }

    // Typing queued behind a busy GUI thread arrives whole and in order.
    void typingArrivesInOrder() {
        PausingPanel panel;
        QVERIFY(panel.Ready());
        Quarnel->Edit1->setFocus();
        Quarnel->Edit1->selectAll();
        RunBlocking("xdotool", {"type", "--delay", "1", "7.0123456"});
        QTRY_COMPARE(Quarnel->Edit1->Text(), QString("7.0123456"));
    }

    // Characters typed as fast as a program types them, the GUI thread free: X11 reports a key
    // released and at once pressed again as a repeat, and every character still counts. Typed
    // many times over, since whether the server takes a press for a repeat is a matter of timing.
    void fastTypingArrivesWhole() {
        PausingPanel panel;
        QVERIFY(panel.Ready());
        Quarnel->Edit1->setFocus();
        for (int round = 0; round < 15; ++round) {
            for (const QString& text : {QString("1111"), QString("7.0001")}) {
                Quarnel->Edit1->clear();
                QProcess typing;
                typing.start("xdotool", {"type", "--delay", "0", text});
                QTRY_COMPARE_WITH_TIMEOUT(typing.state(), QProcess::NotRunning, 10000);
                QCOMPARE(typing.exitCode(), 0);
                QTRY_COMPARE(Quarnel->Edit1->Text(), text);
            }
        }
        QCOMPARE(panel.commands, std::size_t{0});
    }

    // By hand through the X server: Ctrl+A and a frequency typed over the entry's text, then
    // Enter and keypad Enter send it as Set does; AGC switched on, then Initialize: its sequence
    // goes out and the AGC group shows Off.
    void enterAndInitializeByHand() {
        PausingPanel panel;
        QVERIFY(panel.Ready());
        const QPoint box = Quarnel->Edit1->mapToGlobal(Quarnel->Edit1->rect().center());
        RunBlocking("xdotool", {"mousemove", QString::number(box.x()), QString::number(box.y()),
                                "click", "1", "key", "ctrl+a", "type", "7.05"});
        RunBlocking("xdotool", {"key", "Return"});
        const auto command = [](std::int32_t hz) {
            return receiver::FrequencyCommand(hz, panel_testing::State().CurrentMode,
                                              panel_testing::State().CurrentFilter);
        };
        QTRY_COMPARE(panel.Writes(), (std::vector<std::string>{command(7050000)}));
        RunBlocking("xdotool", {"key", "ctrl+a", "type", "7.06"});
        RunBlocking("xdotool", {"key", "KP_Enter"});
        QTRY_COMPARE(panel.Writes().size(), std::size_t{2});
        QCOMPARE(panel.Writes().back(), command(7060000));
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.06"));

        panel.ClearRecords();
        RunBlocking("xdotool", ClickWords(Quarnel->RadioGroup3->Button(1)).split(' '));
        QTRY_COMPARE(panel.Writes(), (std::vector<std::string>{"J4501\r\n"}));
        RunBlocking("xdotool", ClickWords(Quarnel->Button2).split(' '));
        std::vector<std::string> expected{"J4501\r\n"};
        for (const std::string& each : InitializeCommands()) expected.push_back(each);
        QTRY_COMPARE_WITH_TIMEOUT(panel.Writes(), expected, 10000);
        QVERIFY(Quarnel->RadioGroup3->Button(0)->isChecked());
        QCOMPARE(Quarnel->TrackBar1->Position(), 128);
    }

    // The menu by hand: its drop-down takes the clicks that follow, and its item opens the
    // setup window.
    void menuByHand() {
        PausingPanel panel;
        QVERIFY(panel.Ready());
        QMenuBar* bar = Quarnel->MainMenu1->MenuBar();
        ClickAt(bar->mapToGlobal(bar->actionGeometry(Quarnel->Menu1->Action()).center()));
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        ClickAt(menu->mapToGlobal(menu->actionGeometry(Quarnel->Setup1->Action()).center()));
        QTRY_VERIFY(Quarnel2->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Right held on the track bar for 2 s through the X server's own auto-repeat, the panel
    // pausing after each step: the repeats that come during a pause give one step.
    void heldKeyThroughTheServer() {
        PausingPanel panel;
        QVERIFY(panel.Ready());
        Quarnel->TrackBar1->setFocus();
        QProcess hold;
        QElapsedTimer held;
        held.start();
        hold.start("xdotool", {"keydown", "Right", "sleep", "2", "keyup", "Right"});
        QTRY_COMPARE_WITH_TIMEOUT(hold.state(), QProcess::NotRunning, 10000);
        const qint64 heldMs = held.elapsed();  // at least the 2 s, more on a busy machine
        for (std::size_t count = panel.commands + 1; count != panel.commands;) {
            count = panel.commands;
            QTest::qWait(500);
        }
        QVERIFY(panel.commands >= 3);
        QVERIFY2(panel.commands <= std::size_t(heldMs / 100 + 2),
                 qPrintable(QString("%1 commands in %2 ms").arg(panel.commands).arg(heldMs)));
    }
};

QTEST_MAIN(QueuedInputTest)
#include "tst_queued_input.moc"
