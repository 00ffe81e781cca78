#include "serial/LineWatcherPosix.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <chrono>

namespace serial {

namespace {

constexpr int kWatchedLines = TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI;
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kWakeRetry = std::chrono::milliseconds(2);

bool Unsupported(int error) {
    return error == EINVAL || error == ENOTTY;
}

// The signal that breaks the watcher out of its blocking wait, which no flag can reach: one of the
// real-time signals, which nothing else in the program uses.
int WakeSignal() {
    return SIGRTMAX - 2;
}

void OnWake(int) {}

// Installs the do-nothing handler, without SA_RESTART so that the interrupted wait returns. False
// when the signal is taken already: the watcher then reads the lines in turn instead of waiting.
bool WakeSignalReady() {
    static const bool ready = [] {
        struct sigaction current {};
        if (::sigaction(WakeSignal(), nullptr, &current) != 0) return false;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return false;
        struct sigaction action {};
        action.sa_handler = OnWake;
        sigemptyset(&action.sa_mask);
        return ::sigaction(WakeSignal(), &action, nullptr) == 0;
    }();
    return ready;
}

// The lines as the driver reports them, or false with the error number.
bool ReadLines(int fd, int& lines, int& error) {
    if (::ioctl(fd, TIOCMGET, &lines) == 0) return true;
    error = errno;
    return false;
}

}  // namespace

LineWatcher::~LineWatcher() {
    stop();
}

void LineWatcher::start(int fd, Notify notify) {
    stop();
    fd_ = fd;
    notify_ = std::move(notify);
    stopping_ = false;
    finished_ = false;
    // The first reading is taken here, before the port reads the lines of the fresh open, so a
    // change between the two cannot slip past both.
    int lines = 0;
    int error = 0;
    if (!ReadLines(fd_, lines, error)) {
        // A device without modem lines has nothing to watch; one that fails is gone.
        mode_ = Mode::Stopped;
        if (!Unsupported(error)) notify_(Event::Failed);
        return;
    }
#ifdef TIOCMIWAIT
    mode_ = WakeSignalReady() ? Mode::Waiting : Mode::Polling;
#else
    mode_ = Mode::Polling;
#endif
    // The thread takes only its wake signal: the program's own signals (a request to close) go
    // to its other threads. It inherits the mask in force while it is created.
    struct BlockedSignals {
        BlockedSignals() {
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        }
        ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
        sigset_t previous;
    } blocked;
    thread_ = std::thread([this, lines] {
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, WakeSignal());
        ::pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
        run(lines);
    });
}

void LineWatcher::stop() {
    if (!thread_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
        // A signal that lands just before the wait begins is lost, so it is sent again until
        // the thread is out.
        while (!finished_) {
            if (mode_ == Mode::Waiting) ::pthread_kill(thread_.native_handle(), WakeSignal());
            changed_.wait_for(lock, kWakeRetry);
        }
    }
    thread_.join();
    notify_ = {};
}

bool LineWatcher::pause() {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, kPollInterval, [this] { return stopping_.load(); });
}

void LineWatcher::finish() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Stopped;
    finished_ = true;
    changed_.notify_all();
}

void LineWatcher::run(int lines) {
    int error = 0;
    bool failed = false;
    while (!stopping_) {
#ifdef TIOCMIWAIT
        if (mode_ == Mode::Waiting) {
            // The wait only sees changes after it begins: look once more just before it.
            int now = 0;
            if (ReadLines(fd_, now, error) && ((now ^ lines) & kWatchedLines) != 0) {
                lines = now;
                notify_(Event::Changed);
            }
            if (::ioctl(fd_, TIOCMIWAIT, kWatchedLines) != 0) {
                if (errno == EINTR) continue;
                if (Unsupported(errno)) {
                    mode_ = Mode::Polling;
                    continue;
                }
                failed = true;
                break;
            }
        } else if (!pause()) {
            break;
        }
#else
        if (!pause()) break;
#endif
        int now = 0;
        if (!ReadLines(fd_, now, error)) {
            if (error == EINTR) continue;
            failed = !Unsupported(error);
            break;
        }
        if (((now ^ lines) & kWatchedLines) == 0) continue;
        lines = now;
        notify_(Event::Changed);
    }
    if (failed && !stopping_) notify_(Event::Failed);
    finish();
}

}  // namespace serial
