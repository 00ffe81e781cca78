// The remote-control listener of the whole panel, timed from a client on the loopback address as
// the programs that tune through it are. Each figure is measured beside its floor in the same run.
//
//   remote_bench [rounds] [get-rounds] [seconds]     (defaults: 50, 200, 10)
//
// 1. F to the wire: a client's "F <Hz>" to the first byte of the frequency command on the pty,
//    alternating with clicks on Set that send the same command (the local path, the floor).
// 2. f answered while idle: a client's "f" to the end of its answer, the panel waiting in its
//    event loop when it comes. Floor: the same line answered by a thread of this program blocked
//    in read(2) on a loopback connection of its own.
// 3. Processor use of the panel's threads (every thread of this program but the bench's own)
//    over `seconds` with the listener on and no client, then over as long with a client asking
//    "f", "m", "v" and "s" every 100 ms, each line once the previous one is answered.
//
// The panel runs on the offscreen platform with its settings in a throwaway folder, port 1 on a
// pty, the real serial device and the real pauses, and the listener switched on in the settings
// (any free port). The clients are plain blocking sockets on threads of their own while the GUI
// thread runs its event loop, as the real program does between clicks. Prints name=value lines
// (times in milliseconds) and asserts nothing; exits 1 when the panel did not behave (an error
// box, bytes or answers other than the expected).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "PanelStart.h"
#include "WireTap.h"
#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "receiver/Commands.h"
#include "setup-window/Quarnel_2.h"
#include "tools/Pty.h"

namespace {

using bench::Arrival;
using bench::Clock;
using bench::Joined;
using bench::Ms;
using bench::Print;
using bench::PrintStats;
using bench::Summarise;
using bench::WireTap;

constexpr std::int32_t kHz = 145'300'000;        // the stored frequency, so F and Set send the same
constexpr std::chrono::milliseconds kAtRest(5);  // time for the panel to fall asleep before a line
constexpr std::chrono::milliseconds kPollInterval(100);

// What Set sends for the stored 145.300 MHz, USB, 3 KHz; set once the panel has started.
QByteArray frequencyCommand;
bool faultSeen = false;

void Fault(const std::string& what) {
    std::fprintf(stderr, "remote_bench: %s\n", what.c_str());
    faultSeen = true;
}

// A client as the programs that speak the protocol are: one line out, then its answer back.
class Client {
public:
    Client() = default;
    ~Client() { Close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    explicit Client(int connected) : fd_(connected) { NoDelay(); }

    bool Connect(quint16 port) {
        Close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return false;
        NoDelay();
        return true;
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pending_.clear();
    }

    bool Send(const std::string& line) {
        return ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(line.size());
    }

    // The next `count` lines, newlines kept; what came when `patienceMs` passed without them
    // (-1: no end).
    std::string Lines(int count, int patienceMs = 2000) {
        std::string lines;
        while (count > 0) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                lines += pending_.substr(0, end + 1);
                pending_.erase(0, end + 1);
                --count;
                continue;
            }
            pollfd watch{fd_, POLLIN, 0};
            char buffer[512];
            if (::poll(&watch, 1, patienceMs) <= 0) break;
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
        return lines + (count > 0 ? pending_ : std::string());
    }

private:
    // Lines go out at once, as a client waiting for each answer needs.
    void NoDelay() {
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }

    int fd_ = -1;
    std::string pending_;
};

// The floor of a round trip: a listener of this program's own on the loopback address whose
// thread sits in read(2) and answers every line at once with a frequency.
class EchoFloor {
public:
    EchoFloor() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            Fault("the floor's listener did not start");
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            tid_ = ::gettid();
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            Client server(connection);
            while (server.Lines(1, -1) == "f\n" && server.Send(std::to_string(kHz) + "\n")) {
            }
        });
    }
    ~EchoFloor() {
        ::shutdown(listener_, SHUT_RDWR);  // ends a wait in accept(2)
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    EchoFloor(const EchoFloor&) = delete;
    EchoFloor& operator=(const EchoFloor&) = delete;

    quint16 port() const { return port_; }
    pid_t tid() const { return tid_; }

private:
    int listener_;
    quint16 port_ = 0;
    std::atomic<pid_t> tid_{0};
    std::thread thread_;
};

// Runs tasks on a thread of its own while the GUI thread runs its event loop, as the panel's does
// between clicks; the loop ends when the task has.
class Worker {
public:
    Worker()
        : thread_([this] {
              tid_ = ::gettid();
              std::unique_lock lock(mutex_);
              while (true) {
                  posted_.wait(lock, [this] { return task_ || stop_; });
                  if (stop_) return;
                  std::function<void()> task = std::exchange(task_, nullptr);
                  QEventLoop* loop = loop_;
                  lock.unlock();
                  task();
                  QMetaObject::invokeMethod(
                      loop, [loop] { loop->quit(); }, Qt::QueuedConnection);
                  lock.lock();
              }
          }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        posted_.notify_all();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Run(std::function<void()> task) {
        QEventLoop loop;
        {
            std::lock_guard lock(mutex_);
            task_ = std::move(task);
            loop_ = &loop;
        }
        posted_.notify_all();
        loop.exec();
    }

    pid_t tid() const { return tid_; }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::function<void()> task_;
    QEventLoop* loop_ = nullptr;
    bool stop_ = false;
    std::atomic<pid_t> tid_{0};
    std::thread thread_;
};

// Processor time of the panel: every thread of this program but the bench's own, read from the
// scheduler in nanoseconds (clock ticks are far too coarse at this level).
struct PanelThreads {
    using Times = std::map<pid_t, double>;  // thread, nanoseconds run
    std::vector<pid_t> bench;

    Times Read() const {
        Times times;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            const pid_t tid = bench::NumberOr(task.path().filename().c_str(), pid_t{0});
            if (std::find(bench.begin(), bench.end(), tid) != bench.end()) continue;
            std::ifstream schedstat(task.path() / "schedstat");
            double running = 0;
            if (schedstat >> running) times[tid] = running;
        }
        return times;
    }

    // What the threads alive at `after` ran since `before`, in ms: per thread, so that one that
    // ended meanwhile takes nothing away.
    static double UsedMs(const Times& before, const Times& after) {
        double nanoseconds = 0;
        for (const auto& [tid, running] : after) {
            const auto earlier = before.find(tid);
            nanoseconds += running - (earlier == before.end() ? 0 : earlier->second);
        }
        return nanoseconds / 1e6;
    }
};

void BenchSetToWire(int rounds, WireTap& wire, Worker& worker, Client& client) {
    std::vector<double> set, remote;
    const std::string line = "F " + std::to_string(kHz) + "\n";
    for (int i = 0; i < rounds; ++i) {
        wire.clear();
        Clock::time_point sent = Clock::now();
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);  // returns after the 100 ms pause
        std::vector<Arrival> got = wire.waitFor(20);
        if (Joined(got) != frequencyCommand)
            Fault("Set sent " + Joined(got).toStdString() + " instead of the frequency command");
        if (!got.empty()) set.push_back(Ms(sent, got.front().at));
        QCoreApplication::processEvents();

        wire.clear();
        std::string answer;
        worker.Run([&] {
            std::this_thread::sleep_for(kAtRest);
            sent = Clock::now();
            client.Send(line);
            answer = client.Lines(1);  // after the 100 ms pause
        });
        got = wire.waitFor(20);
        if (answer != "RPRT 0\n") Fault("F was answered " + answer);
        if (Joined(got) != frequencyCommand)
            Fault("F sent " + Joined(got).toStdString() + " instead of the frequency command");
        if (!got.empty()) remote.push_back(Ms(sent, got.front().at));
    }
    const bench::Stats local = Summarise(set), fromClient = Summarise(remote);
    std::printf("wire_rounds=%d\n", rounds);
    PrintStats("wire_set", local);
    PrintStats("wire_remote", fromClient);
    Print("wire_beyond_set_median_ms", fromClient.median - local.median);
}

void BenchGetWhileIdle(int rounds, Worker& worker, Client& client, Client& floor) {
    std::vector<double> panel, bare;
    const std::string expected = std::to_string(kHz) + "\n";
    std::string wrong;
    worker.Run([&] {
        for (int i = 0; i < rounds; ++i) {
            std::this_thread::sleep_for(kAtRest);
            Clock::time_point asked = Clock::now();
            client.Send("f\n");
            std::string answer = client.Lines(1);
            panel.push_back(Ms(asked, Clock::now()));
            if (answer != expected) wrong = answer;

            std::this_thread::sleep_for(kAtRest);
            asked = Clock::now();
            floor.Send("f\n");
            answer = floor.Lines(1);
            bare.push_back(Ms(asked, Clock::now()));
            if (answer != expected) wrong = "(floor) " + answer;
        }
    });
    if (!wrong.empty()) Fault("f was answered " + wrong);
    std::printf("get_rounds=%d\n", rounds);
    PrintStats("get_panel", Summarise(panel));
    PrintStats("get_floor", Summarise(bare));
}

void PrintLoad(const char* prefix, double cpuMs, double seconds, int threads) {
    const std::string name(prefix);
    Print((name + "_s").c_str(), seconds);
    Print((name + "_cpu_ms").c_str(), cpuMs);
    Print((name + "_core_pct").c_str(), 100 * cpuMs / 1000 / seconds);
    std::printf("%s_threads=%d\n", prefix, threads);
}

// The counters are read on the worker, so that reading them costs the panel nothing.
void BenchIdle(double seconds, Worker& worker, const PanelThreads& panel) {
    double used = 0, elapsed = 0;
    int threads = 0;
    worker.Run([&] {
        const PanelThreads::Times before = panel.Read();
        const Clock::time_point started = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
        const PanelThreads::Times after = panel.Read();
        used = PanelThreads::UsedMs(before, after);
        threads = static_cast<int>(after.size());
        elapsed = Ms(started, Clock::now()) / 1000;
    });
    PrintLoad("idle", used, elapsed, threads);
}

// A poll is the four lines a program that follows the receiver asks, each once the previous one
// is answered: f (one line), m (mode and passband), v (one), s (split and its VFO).
void BenchPolling(double seconds, quint16 port, Worker& worker, const PanelThreads& panel) {
    struct Ask {
        const char* line;
        int lines;
    };
    constexpr Ask kPoll[] = {{"f\n", 1}, {"m\n", 2}, {"v\n", 1}, {"s\n", 2}};
    int polls = 0, threads = 0;
    std::string wrong;
    Client client;
    if (!client.Connect(port)) Fault("the polling client could not connect");
    QTest::qWait(100);  // the connection accepted: the figure is the steady cost of polling
    double used = 0, elapsed = 0;
    worker.Run([&] {
        const PanelThreads::Times before = panel.Read();
        const Clock::time_point started = Clock::now();
        const Clock::time_point end =
            started + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        for (Clock::time_point next = started; next + kPollInterval <= end;) {
            next += kPollInterval;
            std::this_thread::sleep_until(next);
            for (const Ask& ask : kPoll) {
                client.Send(ask.line);
                const std::string answer = client.Lines(ask.lines);
                if (std::count(answer.begin(), answer.end(), '\n') != ask.lines ||
                    answer.find("RPRT") != std::string::npos)
                    wrong = ask.line[0] + std::string(" was answered ") + answer;
            }
            ++polls;
        }
        std::this_thread::sleep_until(end);
        const PanelThreads::Times after = panel.Read();
        used = PanelThreads::UsedMs(before, after);
        threads = static_cast<int>(after.size());
        elapsed = Ms(started, Clock::now()) / 1000;
    });
    if (!wrong.empty()) Fault(wrong);
    std::printf("poll_count=%d\n", polls);
    PrintLoad("poll", used, elapsed, threads);
    Print("poll_cpu_per_poll_us", polls ? used * 1000 / polls : 0);
}

// A loopback port that is free now, for the listener to be given as a user would give it.
quint16 FreeLoopbackPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

void PrepareSettings(const QString& folder, const std::string& port1) {
    bench::LinkPorts(folder, port1);
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Kavro Programs", "Quarnel");
    store.setValue("Startup/Frequency", "145.300");
    store.setValue("Startup/Mode", "1");  // USB, as the window starts: nothing sent at start-up
    store.setValue("Remote Control/Enabled", "true");
    store.setValue("Remote Control/Address", "127.0.0.1");
    store.setValue("Remote Control/Port", QString::number(FreeLoopbackPort()));
    store.sync();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    bench::UseOffscreenSettings(config);
    QApplication application(argc, argv);
    const int rounds = bench::ArgumentOr(argc, argv, 1, 1, 50);
    const int getRounds = bench::ArgumentOr(argc, argv, 2, 1, 200);
    const double seconds = bench::ArgumentOr(argc, argv, 3, 1.0, 10.0);

    testing::Pty receiver;
    if (!receiver.ok()) {
        std::fprintf(stderr, "remote_bench: no pseudo-terminal could be opened\n");
        return 1;
    }
    WireTap wire(receiver);
    PrepareSettings(config.path(), receiver.slavePath());

    bench::StartPanel(Fault);
    const quint16 port = Quarnel->RemoteControl->Server().Port();
    if (!Quarnel->ApdComPort1->Open() || port == 0) Fault("the panel did not start as set");
    if (!Joined(wire.waitFor(0)).isEmpty()) Fault("the panel sent something at start-up");
    frequencyCommand = QByteArray::fromStdString(receiver::FrequencyCommand(
        kHz, Quarnel->Model().State().CurrentMode, Quarnel->Model().State().CurrentFilter));

    {
        Worker worker;
        EchoFloor echo;
        Client client, floor;
        if (!client.Connect(port) || !floor.Connect(echo.port()))
            Fault("the clients could not connect");
        std::printf("reader_realtime=%d\n", wire.realtime() ? 1 : 0);
        BenchSetToWire(rounds, wire, worker, client);
        BenchGetWhileIdle(getRounds, worker, client, floor);
        client.Close();
        floor.Close();
        QTest::qWait(500);  // the panel drops the connection
        if (Quarnel->RemoteControl->Server().ClientCount() != 0) Fault("a client stayed");

        const PanelThreads panel{{wire.tid(), worker.tid(), echo.tid()}};
        BenchIdle(seconds, worker, panel);
        BenchPolling(seconds, port, worker, panel);
    }

    platform::Application().DestroyForms();
    return faultSeen ? 1 : 0;
}
