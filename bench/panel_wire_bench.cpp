// The whole panel on pseudo-terminals, timed where the receiver would see it: the first byte of a
// command on the wire. Each figure is measured beside its floor in the same run.
//
//   panel_wire_bench [clicks] [initialize-runs] [line-changes]     (defaults: 50, 3, 50)
//
// 1. Command latency: a click on Set to the first byte of the frequency command. Floor: the same
//    bytes written with write(2) to a pty of its own, from the same thread.
// 2. Pacing: Initialize's twelve commands: the gaps between the moments each write was handed to
//    the pty (the start of the pause that follows it, recorded through the pause's test seam
//    while the real pause runs), the gaps between their first bytes as read on the other side,
//    and the time from the click to the end of the handler. Floor: the same twelve writes, each
//    followed by a plain 100 ms sleep.
// 3. Click tuning: a drop of CTS (played through the modem shim) to the handler and to the first
//    byte of the step command; the handler's own 100 ms pause before it reads the lines is the
//    floor. Measured with the line watcher polling (a driver that cannot wait for line changes)
//    and waiting (one that can; the shim then looks at its file every 2 ms).
//
// The panel runs on the offscreen platform with its settings in a throwaway folder and port 1 on
// a pty, the real serial device and the real pauses; click tuning is on and the lines are played
// from the start, so the line watcher runs during every figure. Prints name=value lines (times
// in milliseconds; the gaps of every Initialize go to standard error) and asserts nothing; exits
// 1 when the panel did not behave (an error box, bytes other than the expected).
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "PanelStart.h"
#include "WireTap.h"
#include "core/Sleep.h"
#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "receiver/Commands.h"
#include "settings/StorePaths.h"
#include "settings/StoredValues.h"
#include "setup-window/Quarnel_2.h"
#include "tools/LineLevels.h"
#include "tools/ModemShim.h"
#include "tools/Pty.h"
#include "tools/SettingsKey.h"

namespace {

using bench::Arrival;
using bench::Clock;
using bench::Joined;
using bench::Ms;
using bench::PrintStats;
using bench::Summarise;
using bench::WireTap;

using testing::kAtRest;
using testing::kCtsDropped;
using testing::SettingsKey;

// What Set sends for the stored 145.300 MHz, USB, 3 KHz; set once the panel has started.
QByteArray frequencyCommand;

// The commands in what arrived, each stamped with the arrival of its first byte. Split at CR LF,
// not by time: a reader that was kept waiting may get two commands in one chunk.
std::vector<Arrival> Commands(const std::vector<Arrival>& arrivals) {
    std::vector<Arrival> commands;
    bool complete = true;
    for (const Arrival& arrival : arrivals) {
        for (const char byte : arrival.bytes) {
            if (complete) commands.push_back({arrival.at, {}});
            commands.back().bytes += byte;
            complete = commands.back().bytes.endsWith("\r\n");
        }
    }
    return commands;
}

bool faultSeen = false;

void Fault(const std::string& what) {
    std::fprintf(stderr, "panel_wire_bench: %s\n", what.c_str());
    faultSeen = true;
}

// The floor: the same bytes handed to a pty of its own with one write(2) from the same thread,
// and timed by the same kind of reader. It holds what the system itself takes.
class FloorPort {
public:
    explicit FloorPort(const std::string& device)
        : fd_(::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        termios settings{};
        if (fd_ < 0 || ::tcgetattr(fd_, &settings) != 0) {
            Fault("the floor's pty did not open");
            return;
        }
        ::cfmakeraw(&settings);  // no line-end translation, as on the panel's port
        ::tcsetattr(fd_, TCSANOW, &settings);
    }
    ~FloorPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    FloorPort(const FloorPort&) = delete;
    FloorPort& operator=(const FloorPort&) = delete;

    void send(const QByteArray& command) {
        if (::write(fd_, command.constData(), static_cast<size_t>(command.size())) !=
            command.size())
            Fault("the floor's write fell short");
    }

private:
    int fd_;
};

void BenchCommandLatency(int clicks, WireTap& panelWire, WireTap& floorWire, FloorPort& floor) {
    std::vector<double> panel, bare;
    for (int i = 0; i < clicks; ++i) {
        floorWire.clear();
        Clock::time_point clicked = Clock::now();
        floor.send(frequencyCommand);
        std::vector<Arrival> got = floorWire.waitFor(20);
        if (Joined(got) != frequencyCommand) Fault("the floor sent other bytes");
        if (!got.empty()) bare.push_back(Ms(clicked, got.front().at));

        panelWire.clear();
        clicked = Clock::now();
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);  // returns after the 100 ms pause
        got = panelWire.waitFor(20);
        if (Joined(got) != frequencyCommand)
            Fault("Set sent " + Joined(got).toStdString() + " instead of the frequency command");
        if (!got.empty()) panel.push_back(Ms(clicked, got.front().at));
        QCoreApplication::processEvents();
    }
    std::printf("latency_clicks=%d\n", clicks);
    PrintStats("latency_panel", Summarise(panel));
    PrintStats("latency_floor", Summarise(bare));
}

struct Sequence {
    std::vector<double> gaps;  // between the first bytes of consecutive commands
    double busy = 0;           // from the click (or the first write) to the end of the last pause
    double span = 0;           // from the first byte of the first command to the last byte
    QStringList texts;
};

Sequence Measure(WireTap& wire, qsizetype bytes, Clock::time_point started,
                 Clock::time_point finished) {
    Sequence sequence;
    const std::vector<Arrival> arrivals = wire.waitFor(bytes);
    const std::vector<Arrival> commands = Commands(arrivals);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        sequence.texts << QString::fromLatin1(commands[i].bytes);
        if (i > 0) sequence.gaps.push_back(Ms(commands[i - 1].at, commands[i].at));
    }
    sequence.busy = Ms(started, finished);
    if (!arrivals.empty()) sequence.span = Ms(arrivals.front().at, arrivals.back().at);
    return sequence;
}

void BenchPacing(int runs, WireTap& panelWire, WireTap& floorWire, FloorPort& floor) {
    const std::vector<std::string> initialize = receiver::InitializeSequence();
    QStringList expected;
    qsizetype bytes = 0;
    for (const std::string& command : initialize) {
        expected << QString::fromStdString(command);
        bytes += static_cast<qsizetype>(command.size());
    }
    std::vector<double> panelGaps, floorGaps, panelBusy, floorBusy, panelSpan;
    std::vector<double> panelHanded, floorHanded;
    // When each write has been handed to the pty: the panel's pause follows its write at once,
    // so the start of each pause tells it (the pause itself stays the real one).
    std::vector<Clock::time_point> handed;
    const core::ScopedSleepOverride pause([&](unsigned milliseconds) {
        handed.push_back(Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    });
    const auto appendGaps = [&](std::vector<double>& gaps) {
        for (std::size_t i = 1; i < handed.size(); ++i)
            gaps.push_back(Ms(handed[i - 1], handed[i]));
        handed.clear();
    };
    for (int run = 0; run < runs; ++run) {
        floorWire.clear();
        Clock::time_point started = Clock::now();
        for (const std::string& command : initialize) {
            floor.send(QByteArray::fromStdString(command));
            handed.push_back(Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Sequence bare = Measure(floorWire, bytes, started, Clock::now());
        floorGaps.insert(floorGaps.end(), bare.gaps.begin(), bare.gaps.end());
        floorBusy.push_back(bare.busy);
        appendGaps(floorHanded);

        panelWire.clear();
        started = Clock::now();
        QTest::mouseClick(Quarnel->Button2, Qt::LeftButton);
        Sequence panel = Measure(panelWire, bytes, started, Clock::now());
        if (panel.texts != expected)
            Fault("Initialize sent: " + panel.texts.join(" | ").toStdString());
        if (handed.size() != initialize.size()) Fault("Initialize did not pause once a command");
        panelGaps.insert(panelGaps.end(), panel.gaps.begin(), panel.gaps.end());
        std::fprintf(stderr, "Initialize gaps (ms) as read, panel:");
        for (const double gap : panel.gaps) std::fprintf(stderr, " %.1f", gap);
        std::fprintf(stderr, "; floor:");
        for (const double gap : bare.gaps) std::fprintf(stderr, " %.1f", gap);
        std::fprintf(stderr, "\n");
        appendGaps(panelHanded);
        panelBusy.push_back(panel.busy);
        panelSpan.push_back(panel.span);
        QCoreApplication::processEvents();
    }
    std::printf("pacing_runs=%d\n", runs);
    PrintStats("pacing_panel_handed_gap", Summarise(panelHanded));
    PrintStats("pacing_floor_handed_gap", Summarise(floorHanded));
    PrintStats("pacing_panel_gap", Summarise(panelGaps));
    PrintStats("pacing_floor_gap", Summarise(floorGaps));
    PrintStats("pacing_panel_total", Summarise(panelBusy));
    PrintStats("pacing_panel_span", Summarise(panelSpan));
    PrintStats("pacing_floor_total", Summarise(floorBusy));
}

// Drops CTS `changes` times, raising it again after each step; a random wait of 0 to 12 ms before
// each drop lets it fall anywhere in a polling watcher's interval.
void BenchClickTuning(const char* prefix, int changes, bool waiting, testing::PlayedLines& lines,
                      WireTap& wire) {
    serial::ComPort* port = Quarnel->ApdComPort1;
    lines.set(kAtRest);
    lines.setWaitSupported(waiting);
    // The watcher learns at an open whether it may wait; the trigger survives the reopen.
    port->SetOpen(false);
    port->SetOpen(true);
    const auto watcherReady = [&] {
        if (!waiting) return true;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
        while (testing::ModemShimWaiters() == 0 && Clock::now() < deadline) QTest::qWait(1);
        return testing::ModemShimWaiters() > 0;
    };
    if (!watcherReady()) Fault(std::string(prefix) + ": the line watcher never waited");
    QTest::qWait(50);

    const auto original = port->OnTriggerStatus;
    QEventLoop handled;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &handled, &QEventLoop::quit);
    Clock::time_point entered;
    bool ran = false;
    port->OnTriggerStatus = [&](serial::ComPort* reporter, std::uint16_t handle) {
        entered = Clock::now();
        original(reporter, handle);
        ran = true;
        handled.quit();
    };
    const auto awaitHandler = [&] {
        if (!ran) {
            giveUp.start(2000);
            handled.exec();
            giveUp.stop();
        }
        const bool result = ran;
        ran = false;
        return result;
    };

    std::vector<double> toHandler, toWire;
    int missed = 0;
    // The same waits in every run, so that runs compare.
    std::srand(1);  // NOLINT(bugprone-random-generator-seed)
    for (int i = 0; i < changes; ++i) {
        QTest::qWait(std::rand() % 13);
        watcherReady();
        wire.clear();
        const Clock::time_point changed = Clock::now();
        lines.set(kCtsDropped);
        if (!awaitHandler()) {
            ++missed;
            lines.set(kAtRest);
            awaitHandler();
            continue;
        }
        const std::vector<Arrival> got = wire.waitFor(20);
        const QByteArray sent = Joined(got);
        if (sent.size() != 20 || !sent.startsWith("K0") || !sent.endsWith("\r\n"))
            Fault(std::string(prefix) + ": the step sent " + sent.toStdString());
        toHandler.push_back(Ms(changed, entered));
        if (!got.empty()) toWire.push_back(Ms(changed, got.front().at));
        // The rise runs the handler once more (a pause, no step) and arms the trigger again.
        QTest::qWait(std::rand() % 13);
        watcherReady();
        lines.set(kAtRest);
        if (!awaitHandler()) Fault(std::string(prefix) + ": the rise of CTS was not reported");
        wire.clear();
    }
    port->OnTriggerStatus = original;
    std::printf("%s_changes=%d\n%s_missed=%d\n", prefix, changes, prefix, missed);
    PrintStats(std::string(prefix) + "_handler", Summarise(toHandler));
    PrintStats(std::string(prefix) + "_wire", Summarise(toWire));
}

void PrepareSettings(const QString& folder, const std::string& port1) {
    bench::LinkPorts(folder, port1);
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, settings::kOrganization,
                    settings::kApplication);
    store.setValue(SettingsKey(settings::kFrequency), "145.300");
    // USB, as the window starts: nothing sent at start-up
    store.setValue(SettingsKey(settings::kMode), "1");
    store.setValue(SettingsKey(settings::kFreqStep), "2");  // 10 Hz
    store.setValue(SettingsKey(settings::kClickTune), settings::kClickTuneOn);
    store.sync();
}

}  // namespace

int main(int argc, char** argv) {
    testing::RestartWithModemShim(argv);
    if (!testing::ModemShimLoaded()) {
        std::fprintf(stderr, "panel_wire_bench: the modem shim could not be preloaded\n");
        return 1;
    }
    QTemporaryDir config;
    bench::UseOffscreenSettings(config);
    QApplication application(argc, argv);
    const int clicks = bench::ArgumentOr(argc, argv, 1, 1, 50);
    const int initializeRuns = bench::ArgumentOr(argc, argv, 2, 1, 3);
    const int changes = bench::ArgumentOr(argc, argv, 3, 1, 50);

    testing::PlayedLines lines(config.filePath("lines").toStdString());
    lines.set(kAtRest);
    testing::Pty receiver;
    testing::Pty floorReceiver;
    if (!receiver.ok() || !floorReceiver.ok()) {
        std::fprintf(stderr, "panel_wire_bench: no pseudo-terminal could be opened\n");
        return 1;
    }
    WireTap panelWire(receiver);
    WireTap floorWire(floorReceiver);
    PrepareSettings(config.path(), receiver.slavePath());

    bench::StartPanel(Fault);
    if (!Quarnel->Model().State().ClickTune || !Quarnel->ApdComPort1->Open())
        Fault("the panel did not start as set");
    if (!Joined(panelWire.waitFor(0)).isEmpty()) Fault("the panel sent something at start-up");
    frequencyCommand = QByteArray::fromStdString(receiver::FrequencyCommand(
        145300000, Quarnel->Model().State().CurrentMode, Quarnel->Model().State().CurrentFilter));
    FloorPort floor(floorReceiver.slavePath());

    std::printf("readers_realtime=%d\n", panelWire.realtime() && floorWire.realtime() ? 1 : 0);
    BenchCommandLatency(clicks, panelWire, floorWire, floor);
    BenchPacing(initializeRuns, panelWire, floorWire, floor);
    BenchClickTuning("click_polled", changes, false, lines, panelWire);
    BenchClickTuning("click_waiting", changes, true, lines, panelWire);

    platform::Application().DestroyForms();
    return faultSeen ? 1 : 0;
}
