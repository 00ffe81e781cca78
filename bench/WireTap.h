#pragma once

// What the benches that time the panel on a pty share: the receiver's side of the line read on a
// thread of its own with every arrival stamped, and the summaries they print.

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/Pty.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

inline double Ms(Clock::time_point from, Clock::time_point to) {
    return Milliseconds(to - from).count();
}

struct Arrival {
    Clock::time_point at;
    QByteArray bytes;
};

// The receiver's side of a pty, read on a thread of its own so that every arrival is stamped
// while the GUI thread sits in a handler or a pause.
class WireTap {
public:
    explicit WireTap(testing::Pty& pty)
        : thread_([this, &pty] {
              tid_ = ::gettid();
              while (!stop_) {
                  QByteArray chunk = pty.receive(1);
                  if (chunk.isEmpty()) continue;
                  const Clock::time_point at = Clock::now();
                  std::lock_guard lock(mutex_);
                  received_ += chunk.size();
                  arrivals_.push_back({at, std::move(chunk)});
                  arrived_.notify_all();
              }
          }) {
        // Woken at once when bytes arrive, where the system allows it, so that the stamps carry
        // as little of the scheduler's delay as can be.
        const sched_param realtime{10};
        realtime_ = ::pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &realtime) == 0;
    }
    ~WireTap() {
        stop_ = true;
        thread_.join();
    }
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    bool realtime() const { return realtime_; }
    // The reading thread, so that a bench can leave its processor time out of the panel's.
    pid_t tid() const { return tid_; }

    void clear() {
        std::lock_guard lock(mutex_);
        arrivals_.clear();
        received_ = 0;
    }

    // What has come since the last clear, once `bytes` have come or a second has passed.
    std::vector<Arrival> waitFor(qsizetype bytes) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(1), [&] { return received_ >= bytes; });
        return arrivals_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Arrival> arrivals_;
    qsizetype received_ = 0;
    std::atomic<bool> stop_{false};
    bool realtime_ = false;
    std::atomic<pid_t> tid_{0};
    std::thread thread_;
};

inline QByteArray Joined(const std::vector<Arrival>& arrivals) {
    QByteArray all;
    for (const Arrival& arrival : arrivals) all += arrival.bytes;
    return all;
}

struct Stats {
    double median = 0, worst = 0, best = 0;
    std::size_t count = 0;
};

inline Stats Summarise(std::vector<double> samples) {
    Stats stats;
    if (samples.empty()) return stats;
    std::sort(samples.begin(), samples.end());
    stats.count = samples.size();
    const std::size_t n = samples.size();
    stats.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    stats.best = samples.front();
    stats.worst = samples.back();
    return stats;
}

inline void Print(const char* name, double value) {
    std::printf("%s=%.3f\n", name, value);
}

inline void PrintStats(const std::string& prefix, const Stats& stats) {
    Print((prefix + "_median_ms").c_str(), stats.median);
    Print((prefix + "_best_ms").c_str(), stats.best);
    Print((prefix + "_worst_ms").c_str(), stats.worst);
}

}  // namespace bench
