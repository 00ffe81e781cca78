#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// The clock a scan dwells on: a one-shot timer, replaced by a hand-driven one in tests.
class DwellTimer {
public:
    virtual ~DwellTimer() = default;
    // Calls `due` once, `ms` from now; a start replaces the one pending.
    virtual void Start(int ms, std::function<void()> due) = 0;
    virtual void Stop() = 0;
};

// A scan of the memories: recalls each row in turn, in the order given, and dwells on each, round
// and round until stopped. The link is output only, so nothing but a stop ends it.
class MemoryScan {
public:
    // Recalls the row; false when it failed (the error shown), which ends the scan.
    using Recall = std::function<bool(std::size_t row)>;
    // Whether the scan must wait where it is (a modal box is open); asked when a dwell ends.
    using Held = std::function<bool()>;
    // While held, the scan asks again this often, and recalls the next row once it is not.
    static constexpr int kHeldRetryMs = 50;

    MemoryScan(DwellTimer& timer, Recall recall, Held held = {})
        : timer_(timer), recall_(std::move(recall)), held_(std::move(held)) {}

    // Starts on the first of `rows` (indexes into the list); nothing when there are none.
    void Start(std::vector<std::size_t> rows, int dwellSeconds);
    void Stop();
    bool Running() const { return current_.has_value(); }
    // The row recalled last while the scan runs.
    std::optional<std::size_t> Current() const;

    // Called whenever the current row changes or the scan ends.
    std::function<void()> OnChange;

private:
    void DwellEnded();
    void Step();
    void Changed() const;

    DwellTimer& timer_;
    Recall recall_;
    Held held_;
    std::vector<std::size_t> rows_;
    int dwellMs_ = 0;
    std::optional<std::size_t> current_;  // position in rows_
};
