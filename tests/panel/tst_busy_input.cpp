// The person at the panel and remote clients together, on a virtual X display with openbox: real
// clicks and wheel turns (xdotool) while clients on loopback sockets flood the listener and the
// panel pauses for real after every command. A pulled-down menu holds no client back; a click
// reaches the line within a pause or two however busy the clients are; nothing of theirs runs
// after the close; the wheel's notches that come during a pause make one step.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

#include "FreeLoopbackPort.h"
#include "PanelFixture.h"
#include "platform/InputGate.h"
#include "receiver/Commands.h"

using panel_testing::PanelFixture;
using panel_testing::State;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

std::int64_t MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<milliseconds>(to - from).count();
}

// The panel listening on a free loopback port, with its input gate, pausing for real and noting
// when each command went out.
struct BusyPanel : PanelFixture {
    BusyPanel() {
        Store(settings::kRemoteEnabled, "true");
        Store(settings::kRemotePort, QString::number(panel_testing::FreeLoopbackPort()));
        Start();
        ClearRecords();
        sent.clear();
    }
    // Shown, framed by the manager, and taking the input.
    static bool Ready() {
        Quarnel->activateWindow();
        return QTest::qWaitForWindowActive(Quarnel);
    }
    static quint16 Port() { return Quarnel->RemoteControl->Server().Port(); }
    // When the first command holding `text` went out after `since`; nullopt when none did.
    std::optional<Clock::time_point> SentAt(const std::string& text, Clock::time_point since) {
        for (const auto& [at, command] : sent)
            if (at >= since && command.find(text) != std::string::npos) return at;
        return std::nullopt;
    }

    std::vector<std::pair<Clock::time_point, std::string>> sent;
    core::ScopedSleepOverride realPause{[this](unsigned ms) {
        sent.emplace_back(Clock::now(), Writes().empty() ? std::string() : Writes().back());
        std::this_thread::sleep_for(milliseconds(ms));
    }};
    platform::TInputGate gate;
};

// Clients that each send `lines` F lines at once, and read what comes back.
struct Flood {
    Flood(quint16 port, int clients, int lines) {
        for (int c = 0; c < clients; ++c) {
            auto& socket = sockets.emplace_back(std::make_unique<QTcpSocket>());
            socket->connectToHost("127.0.0.1", port);
            QVERIFY(socket->waitForConnected(5000));
        }
        QTRY_COMPARE(Quarnel->RemoteControl->Server().ClientCount(), clients);
        for (auto& socket : sockets) {
            QByteArray batch;
            for (int i = 0; i < lines; ++i) batch += "F " + QByteArray::number(7000000 + i) + "\n";
            socket->write(batch);
        }
    }
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
};

// Starts an X client and returns at once: the GUI thread goes on meanwhile.
std::unique_ptr<QProcess> StartX(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    return process;
}

QStringList ClickArguments(QPoint at, const QStringList& click) {
    return QStringList{"mousemove", QString::number(at.x()), QString::number(at.y()), "click"} +
           click;
}

}  // namespace

class BusyInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(QApplication::platformName() == "xcb", "runs on an X display with a manager");
    }

    // The menu pulled down by a click: a client's f is answered and its F reaches the line while
    // the menu stays open (before, both waited for the menu to close).
    void menuOpenHoldsNoClientBack() {
        BusyPanel panel;
        QVERIFY(panel.Ready());
        QTcpSocket client;
        client.connectToHost("127.0.0.1", BusyPanel::Port());
        QVERIFY(client.waitForConnected(5000));
        QMenuBar* bar = Quarnel->MainMenu1->MenuBar();
        const auto opening = StartX(
            "xdotool",
            ClickArguments(bar->mapToGlobal(bar->actionGeometry(Quarnel->Menu1->Action()).center()),
                           {"1"}));
        QTRY_VERIFY(QApplication::activePopupWidget());

        QElapsedTimer asked;
        asked.start();
        client.write("f\n");
        QVERIFY(QTest::qWaitFor([&] { return client.canReadLine(); }, 5000));
        const qint64 answeredMs = asked.elapsed();
        QCOMPARE(client.readLine(), QByteArray("145312000\n"));

        const Clock::time_point setAt = Clock::now();
        client.write("F 7200000\n");
        QVERIFY(QTest::qWaitFor([&] { return client.canReadLine(); }, 5000));
        QCOMPARE(client.readLine(), QByteArray("RPRT 0\n"));
        const std::optional<Clock::time_point> sentAt = panel.SentAt("0007200000", setAt);
        QVERIFY(sentAt);
        QVERIFY(QApplication::activePopupWidget());  // still open
        qInfo("menu open: f answered in %lld ms, F on the line in %lld ms",
              static_cast<long long>(answeredMs),
              static_cast<long long>(MsBetween(setAt, sentAt.value())));
        // Generous bounds: the point is that neither waited for the menu to close.
        QVERIFY(answeredMs < 1000);
        QVERIFY(MsBetween(setAt, sentAt.value()) < 1000);

        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.200000"));
    }

    // Eight clients flood F lines; a click on AGC's "On" reaches the line within a pause or two,
    // not behind a command of every client.
    void clickBeforeBusyClients() {
        BusyPanel panel;
        QVERIFY(panel.Ready());
        const Flood flood(BusyPanel::Port(), 8, 200);
        QTest::qWait(350);  // the clients' commands are under way
        QRadioButton* on = Quarnel->RadioGroup3->Button(1);
        const Clock::time_point clicked = Clock::now();
        const auto click =
            StartX("xdotool", ClickArguments(on->mapToGlobal(on->rect().center()), {"1"}));
        const std::string agcOn = receiver::AgcCommand(true);
        QTRY_VERIFY_WITH_TIMEOUT(panel.SentAt(agcOn, clicked), 20000);
        const std::int64_t latency = MsBetween(clicked, panel.SentAt(agcOn, clicked).value());
        qInfo(
            "a click under 8 flooding clients reached the line in %lld ms (xdotool's start "
            "included)",
            static_cast<long long>(latency));
        QVERIFY2(latency < 1000, qPrintable(QString::number(latency)));
    }

    // Eight clients flood F lines and the manager closes the window: no client's command goes
    // out once the close has run (nor does one wait on the close).
    void nothingAfterTheClose() {
        BusyPanel panel;
        QVERIFY(panel.Ready());
        const Flood flood(BusyPanel::Port(), 8, 200);
        QTest::qWait(350);
        const auto close = StartX("wmctrl", {"-i", "-c", QString::number(Quarnel->winId())});
        QTRY_VERIFY_WITH_TIMEOUT(platform::Application().Ended(), 20000);
        const std::size_t atClose = panel.sent.size();
        QTest::qWait(500);
        QCOMPARE(panel.sent.size(), atClose);
    }

    // 40 notches of the wheel in a second over the entry box: every notch counts (40 steps in
    // all), and the notches that came during a pause went out as one step, so far fewer than 40
    // commands went out and the last soon after the last notch.
    void wheelBurst() {
        BusyPanel panel;
        QVERIFY(panel.Ready());
        Quarnel->Edit1->SetText("145.300");
        State().FreqStep = 10;
        const QPoint at = Quarnel->Edit1->mapToGlobal(Quarnel->Edit1->rect().center());
        const auto wheel =
            StartX("xdotool", ClickArguments(at, {"--repeat", "40", "--delay", "25", "4"}));
        QTRY_COMPARE_WITH_TIMEOUT(State().FrequencyHz.value_or(0), std::int32_t{145300400}, 20000);
        QTRY_COMPARE(wheel->state(), QProcess::NotRunning);
        const Clock::time_point wheelStopped = Clock::now();
        QTest::qWait(500);
        QCOMPARE(State().FrequencyHz.value_or(0), std::int32_t{145300400});
        QCOMPARE(State().FreqStep, 10u);
        const std::int64_t tail = MsBetween(wheelStopped, panel.sent.back().first);
        qInfo("40 notches: %zu commands, the last %lld ms after the wheel stopped",
              panel.sent.size(), static_cast<long long>(tail));
        QVERIFY2(panel.sent.size() < 40, qPrintable(QString::number(panel.sent.size())));
        QVERIFY2(tail < 500, qPrintable(QString::number(tail)));
    }

    // 201 notches of the wheel queued by the X server while the GUI thread is busy, with a 1 Hz
    // step: they come as a few merged turns (the first alone, the rest together), and the
    // frequency moves exactly 201 Hz, kept in whole Hz.
    void queuedNotchesAllCount() {
        BusyPanel panel;
        QVERIFY(panel.Ready());
        Quarnel->Edit1->SetText("145.300003");
        State().FreqStep = 1;
        const QPoint at = Quarnel->Edit1->mapToGlobal(Quarnel->Edit1->rect().center());
        const auto move =
            StartX("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        QTRY_COMPARE(move->state(), QProcess::NotRunning);
        QTest::qWait(200);
        QProcess wheel;  // run to its end while the GUI thread waits: every notch queues
        wheel.start("xdotool", {"click", "--repeat", "201", "--delay", "1", "4"});
        QVERIFY(wheel.waitForFinished(30000));
        QTRY_COMPARE_WITH_TIMEOUT(State().FrequencyHz.value_or(0), std::int32_t{145300204}, 20000);
        QTest::qWait(500);
        qInfo("201 notches: %zu commands", panel.sent.size());
        QCOMPARE(State().FrequencyHz.value_or(0), std::int32_t{145300204});
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300204"));
    }

    // A tracker retunes every 300 ms while the user selects the entry, types a frequency and
    // presses Set: the box keeps what was typed, and Set sends exactly that.
    void typingWhileAClientTunes() {
        BusyPanel panel;
        QVERIFY(panel.Ready());
        QTcpSocket tracker;
        tracker.connectToHost("127.0.0.1", BusyPanel::Port());
        QVERIFY(tracker.waitForConnected(5000));
        int hz = 145000000;
        QTimer doppler;
        QObject::connect(&doppler, &QTimer::timeout,
                         [&] { tracker.write("F " + QByteArray::number(hz += 750) + "\n"); });
        doppler.start(300);
        QTRY_VERIFY(Quarnel->Edit1->Text().startsWith("145.000"));

        const QPoint box = Quarnel->Edit1->mapToGlobal(Quarnel->Edit1->rect().center());
        const auto typing = StartX(
            "xdotool", ClickArguments(box, {"1", "key", "--delay", "100", "End", "shift+Home",
                                            "type", "--delay", "150", "7.123456"}));
        QTRY_COMPARE_WITH_TIMEOUT(typing->state(), QProcess::NotRunning, 10000);
        QCOMPARE(Quarnel->Edit1->Text(), QString("7.123456"));
        const int tunedMeanwhile = hz;

        const Clock::time_point pressed = Clock::now();
        const QPoint set = Quarnel->Button1->mapToGlobal(Quarnel->Button1->rect().center());
        const auto click = StartX("xdotool", ClickArguments(set, {"1"}));
        QTRY_VERIFY_WITH_TIMEOUT(panel.SentAt("K00007123456", pressed).has_value(), 5000);
        doppler.stop();
        QTRY_COMPARE(click->state(), QProcess::NotRunning);
        QVERIFY2(tunedMeanwhile > 145001500, "the tracker tuned while the user typed");
        // Every other command was the tracker's own frequency, whole.
        for (const auto& [at, command] : panel.sent)
            QVERIFY2(command.find("K00007123456") != std::string::npos ||
                         command.rfind("K0014500", 0) == 0,
                     command.c_str());
    }
};

QTEST_MAIN(BusyInputTest)
#include "tst_busy_input.moc"
