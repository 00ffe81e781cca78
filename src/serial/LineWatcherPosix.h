#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "serial/LineEvent.h"

namespace serial {

// Watches the modem-status input lines (CTS, DSR, DCD, ring indicator) of an open serial device on
// a thread of its own, and tells of each change. POSIX only (the driver's modem-line ioctls).
//
// It blocks in the system's wait for line changes where the driver offers one; where it does not
// (a pseudo-terminal, some adapters), the thread reads the lines itself every 10 ms. Either way it
// tells only of a change, never of a read that found the lines as before. A device that stops
// answering (unplugged) ends the watch with one Failed; a device without lines ends it quietly.
class LineWatcher {
public:
    enum class Mode { Stopped, Waiting, Polling };
    using Event = LineEvent;
    // Called on the watcher's own thread: it must only hand the news on.
    using Notify = std::function<void(Event)>;

    LineWatcher() = default;
    ~LineWatcher();
    LineWatcher(const LineWatcher&) = delete;
    LineWatcher& operator=(const LineWatcher&) = delete;

    // Watches the open descriptor `fd`, which must stay open until stop() has returned. A device
    // without lines is not watched; one that fails at once is told as Failed before this returns.
    void start(int fd, Notify notify);
    // Ends the watch and waits for the thread; nothing is told after it returns.
    void stop();
    // What the thread does now; Stopped also once it has ended by itself.
    Mode mode() const { return mode_; }

private:
    void run(int lines);
    // Waits one poll interval; false when a stop came meanwhile.
    bool pause();
    void finish();

    int fd_ = -1;
    Notify notify_;
    std::thread thread_;
    std::atomic<Mode> mode_{Mode::Stopped};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;  // guarded by mutex_
};

}  // namespace serial
