#pragma once

#include <functional>

namespace core {

// Blocks the calling thread, as the receiver's pacing requires. Tests may install a recorder so
// the suite stays fast; the real pause is the default.
void Sleep(unsigned milliseconds);

using SleepFunction = std::function<void(unsigned milliseconds)>;

// Replaces the pause for its lifetime and restores the previous one afterwards.
class ScopedSleepOverride {
public:
    explicit ScopedSleepOverride(SleepFunction replacement);
    ~ScopedSleepOverride();
    ScopedSleepOverride(const ScopedSleepOverride&) = delete;
    ScopedSleepOverride& operator=(const ScopedSleepOverride&) = delete;

private:
    SleepFunction previous_;
};

}  // namespace core
