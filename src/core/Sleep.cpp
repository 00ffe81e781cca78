/*
 * Pauses the calling thread, or hands the milliseconds to one replacement shared by the whole
 * process. Each override keeps the function it displaced, so nested overrides must end in reverse
 * order of their creation.
 */
#include "core/Sleep.h"

#include <chrono>
#include <thread>

namespace core {
namespace {

SleepFunction& currentSleep() {
    static SleepFunction sleep;  // empty means the real pause
    return sleep;
}

}  // namespace

void Sleep(unsigned milliseconds) {
    if (currentSleep()) {
        currentSleep()(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ScopedSleepOverride::ScopedSleepOverride(SleepFunction replacement)
    : previous_(std::move(currentSleep())) {
    currentSleep() = std::move(replacement);
}

ScopedSleepOverride::~ScopedSleepOverride() {
    currentSleep() = std::move(previous_);
}

}  // namespace core
