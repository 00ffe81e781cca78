#include "memories-window/MemoryScan.h"

void MemoryScan::Start(std::vector<std::size_t> rows, int dwellSeconds) {
    Stop();
    if (rows.empty()) return;
    rows_ = std::move(rows);
    dwellMs_ = dwellSeconds * 1000;
    Step();
}

void MemoryScan::Stop() {
    if (!current_) return;
    timer_.Stop();
    current_.reset();
    Changed();
}

std::optional<std::size_t> MemoryScan::Current() const {
    if (!current_) return std::nullopt;
    return rows_[*current_];
}

void MemoryScan::Step() {
    const std::size_t next = current_ ? (*current_ + 1) % rows_.size() : 0;
    current_ = next;
    Changed();
    if (!recall_(rows_[next])) {
        Stop();
        return;
    }
    // A stop asked while the recall ran (a box's event loop) stays a stop.
    if (current_) timer_.Start(dwellMs_, [this] { DwellEnded(); });
}

void MemoryScan::DwellEnded() {
    // Nothing is recalled behind a box: the user reads it on the channel the scan was on.
    if (held_ && held_()) {
        timer_.Start(kHeldRetryMs, [this] { DwellEnded(); });
        return;
    }
    Step();
}

void MemoryScan::Changed() const {
    if (OnChange) OnChange();
}
