#pragma once

// The modem lines as the tests and benches play them for click tuning.

#include <cstdint>

#include "serial/SerialDevice.h"

namespace testing {

// What the trigger is armed on: CTS, DSR and DCD, not the ring indicator.
inline constexpr std::uint8_t kWatchedLines =
    serial::ModemLine::Cts | serial::ModemLine::Dsr | serial::ModemLine::Dcd;

// A switch at rest holds all three asserted; a click drops CTS (a step up) or DCD (a step down).
inline constexpr std::uint8_t kAtRest = kWatchedLines;
inline constexpr std::uint8_t kCtsDropped = kAtRest & ~serial::ModemLine::Cts;
inline constexpr std::uint8_t kDcdDropped = kAtRest & ~serial::ModemLine::Dcd;

}  // namespace testing
