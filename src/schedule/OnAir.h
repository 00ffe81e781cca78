#pragma once

// Whether a broadcast is on the air at a minute, and which ones are on near a frequency.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "schedule/Calendar.h"
#include "schedule/Schedule.h"

namespace schedule {

// Maybe: the time fits but the days or dates cannot be decided.
enum class OnAir { No, Yes, Maybe };

// At that minute: its time, days (of the day it began on, for a broadcast over midnight),
// persistence (8 never; 4 in the B season, 5 in the A season) and its start and stop dates.
OnAir OnAirAt(const Broadcast& broadcast, Moment moment);

// Minutes until the broadcast next begins, when it begins within `within` minutes from the
// moment (1..within) and is on the air then.
std::optional<int> StartsWithin(const Broadcast& broadcast, Moment moment, int within);

Moment Later(Moment moment, int minutes);

// How near a broadcast's frequency the panel must be tuned: half the filter's width, at least
// 1 kHz.
std::int32_t MatchToleranceHz(int filterWidthHz);

// The broadcasts (indices into `broadcasts`, sorted by frequency) within the tolerance of `hz`.
std::vector<std::size_t> NearFrequency(const std::vector<Broadcast>& broadcasts, std::int32_t hz,
                                       std::int32_t toleranceHz);

}  // namespace schedule
