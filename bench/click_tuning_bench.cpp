// Click tuning: how soon a line change reaches the trigger's handler, and what an idle open port
// costs. Prints what it measures and asserts nothing.
//
//   click_tuning_bench [changes] [idle-seconds]     (defaults: 2000 changes, 10 s)
//
// 1. In-memory device: from a line change to the entry of the handler, the port's own share (the
//    report queued through the event loop).
// 2. Pseudo-terminal whose lines the modem shim plays, through the real device and its line
//    watcher (which polls there, as on drivers that cannot wait for line changes): the same
//    latency, then the processor time an open, armed, idle port uses.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "serial/ComPort.h"
#include "serial/FakeSerialDevice.h"
#include "tools/LineLevels.h"

#ifdef QUARNEL_BENCH_WITH_PTY
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "serial/SystemSerialDevicePosix.h"
#include "tools/ModemShim.h"
#include "tools/Pty.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using serial::ComPort;

using testing::kAtRest;
using testing::kCtsDropped;
using testing::kWatchedLines;

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void PrintLatency(const char* what, std::vector<double> samples, int missed) {
    if (samples.empty()) {
        std::printf("%-44s no report arrived (%d missed)\n", what, missed);
        return;
    }
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    const double p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    std::printf("%-44s median %9.1f us   p99 %9.1f us   worst %9.1f us   (%zu changes", what,
                median, p99, samples.back(), samples.size());
    if (missed > 0) std::printf(", %d without a report within 1 s", missed);
    std::printf(")\n");
}

double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Alternates CTS between dropped and asserted `changes` times; the handler re-arms, as the
// panel's does, and every change is timed to the handler's entry.
//
// With `randomPhase` each change waits a random 0 to 12 ms first, so that it falls anywhere in a
// polling watcher's interval rather than just after its last reading.
template <class SetLines>
void MeasureLatency(const char* what, ComPort& port, SetLines setLines, int changes,
                    bool randomPhase = false) {
    std::vector<double> samples;
    int missed = 0;
    Clock::time_point changedAt;
    QEventLoop waiting;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &waiting, &QEventLoop::quit);
    bool reported = false;
    port.OnTriggerStatus = [&](ComPort* reporter, std::uint16_t handle) {
        samples.push_back(MicrosecondsSince(changedAt));
        reported = true;
        reporter->SetStatusTrigger(handle, kWatchedLines, true);
        waiting.quit();
    };
    const std::uint16_t handle = port.AddStatusTrigger(ComPort::kStatusTrigger);
    port.SetStatusTrigger(handle, kWatchedLines, true);

    // The same waits in every run, so that runs compare.
    std::srand(1);  // NOLINT(bugprone-random-generator-seed)
    for (int i = 0; i < changes; ++i) {
        if (randomPhase) {
            giveUp.start(std::rand() % 13);
            waiting.exec();
        }
        reported = false;
        changedAt = Clock::now();
        setLines(i % 2 == 0 ? kCtsDropped : kAtRest);
        if (reported) continue;
        giveUp.start(1000);
        waiting.exec();
        giveUp.stop();
        if (!reported) {
            ++missed;
            port.SetStatusTrigger(handle, kWatchedLines, true);
        }
    }
    port.OnTriggerStatus = {};
    PrintLatency(what, std::move(samples), missed);
}

void BenchInMemory(int changes) {
    auto owned = std::make_unique<serial::FakeSerialDevice>();
    serial::FakeSerialDevice* device = owned.get();
    ComPort port(std::move(owned), [](std::uint16_t) { return std::string("COM1"); });
    device->setModemStatus(kAtRest);
    MeasureLatency(
        "in-memory device, change to handler:", port,
        [&](std::uint8_t lines) { device->setModemStatus(lines); }, changes);
}

#ifdef QUARNEL_BENCH_WITH_PTY
void PrintLoad(const char* what, double processorSeconds, Clock::time_point start) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-44s %.1f ms of processor time in %.1f s (%.2f %% of one core)\n", what,
                processorSeconds * 1000, elapsed, 100 * processorSeconds / elapsed);
}

void BenchPseudoTerminal(int changes, int idleSeconds) {
    if (!testing::ModemShimLoaded()) {
        std::printf("pseudo-terminal: skipped, the modem shim could not be preloaded\n");
        return;
    }
    QTemporaryDir folder;
    testing::PlayedLines lines(folder.filePath("lines").toStdString());
    lines.set(kAtRest);
    testing::Pty pty;
    if (!pty.ok()) {
        std::printf("pseudo-terminal: skipped, none could be opened\n");
        return;
    }
    ComPort port(std::make_unique<serial::QtSerialDevice>(),
                 [&](std::uint16_t) { return pty.slavePath(); });
    // A few hundred changes are plenty here: each waits for the watcher's next reading.
    MeasureLatency(
        "pty + shim, real device (polled), same:", port,
        [&](std::uint8_t status) { lines.set(status); }, std::min(changes, 300), true);

    // Most of an idle port's cost below is the shim answering each reading from its file; a
    // real driver answers from memory (or lets the watcher wait, costing nothing).
    const int probe = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (probe >= 0) {
        constexpr int kReadings = 2000;
        const double before = ProcessorSeconds();
        for (int i = 0; i < kReadings; ++i) {
            int status = 0;
            ::ioctl(probe, TIOCMGET, &status);
        }
        std::printf("%-44s %.1f us of processor time per reading\n",
                    "pty + shim, one line reading (TIOCMGET):",
                    (ProcessorSeconds() - before) * 1e6 / kReadings);
        ::close(probe);
    }

    QEventLoop idle;
    const double before = ProcessorSeconds();
    const Clock::time_point start = Clock::now();
    QTimer::singleShot(idleSeconds * 1000, Qt::PreciseTimer, &idle, &QEventLoop::quit);
    idle.exec();
    PrintLoad("pty + shim, open armed idle port:", ProcessorSeconds() - before, start);

    // For scale: what merely waking a thread every 10 ms costs on this machine.
    std::atomic<bool> stop{false};
    const double bareBefore = ProcessorSeconds();
    const Clock::time_point bareStart = Clock::now();
    std::thread waker([&] {
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    waker.join();
    PrintLoad("for scale: a bare thread waking every 10 ms:", ProcessorSeconds() - bareBefore,
              bareStart);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef QUARNEL_BENCH_WITH_PTY
    testing::RestartWithModemShim(argv);
#endif
    QCoreApplication application(argc, argv);
    const int changes = bench::ArgumentOr(argc, argv, 1, 2, 2000);
    const int idleSeconds = bench::ArgumentOr(argc, argv, 2, 1, 10);

    BenchInMemory(changes);
#ifdef QUARNEL_BENCH_WITH_PTY
    BenchPseudoTerminal(changes, idleSeconds);
#else
    (void)idleSeconds;
#endif
    return 0;
}
