#pragma once

// What the panel's frequency carries at a minute, in words for the window and a screen reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "schedule/OnAir.h"

namespace schedule {

struct OnNowEntry {
    std::size_t index = 0;  // into the schedule's broadcasts
    OnAir status = OnAir::Yes;
};

// The broadcasts on the air (or maybe) within the tolerance of `hz` at the moment, the sure
// ones first, each group in frequency order.
std::vector<OnNowEntry> OnNow(const std::vector<Broadcast>& broadcasts, std::int32_t hz,
                              std::int32_t toleranceHz, Moment moment);

// "6070", "3265.1": a frequency in kHz as EiBi writes it.
std::string KhzText(std::int32_t hz);
// "0000-2400".
std::string TimesText(const Broadcast& broadcast);
// "CFRX Toronto, English, North America": the station, its languages and its target area.
std::string Words(const Broadcast& broadcast);
// "6070 kHz: CFRX Toronto, English, North America; maybe Channel 292, German, English,
// Europe" (each broadcast's own frequency), or "6072 kHz: nothing scheduled now" (the panel's).
std::string Announcement(const std::vector<Broadcast>& broadcasts,
                         const std::vector<OnNowEntry>& entries, std::int32_t hz);

}  // namespace schedule
