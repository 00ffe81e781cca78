/*
 * A fixed table of frequency ranges in hertz, each with a short label, built at compile time and
 * shared by whatever includes it.
 */
#pragma once

// The broadcast bands, by the names listeners give them.

#include <array>
#include <cstdint>
#include <string_view>

namespace schedule {

struct Band {
    std::string_view name;
    std::int32_t lowHz;
    std::int32_t highHz;
};

// Rows rise in frequency and leave gaps, so a frequency falls in one row at most: 1'800'000 is in
// none.
inline constexpr std::array<Band, 16> kBands{{
    {"LW", 148'500, 283'500},
    {"MW", 526'500, 1'705'000},
    {"120 m", 2'300'000, 2'495'000},
    {"90 m", 3'200'000, 3'400'000},
    {"75 m", 3'900'000, 4'000'000},
    {"60 m", 4'750'000, 5'060'000},
    {"49 m", 5'900'000, 6'200'000},
    {"41 m", 7'200'000, 7'600'000},
    {"31 m", 9'400'000, 9'900'000},
    {"25 m", 11'600'000, 12'100'000},
    {"22 m", 13'570'000, 13'870'000},
    {"19 m", 15'100'000, 15'800'000},
    {"16 m", 17'480'000, 17'900'000},
    {"15 m", 18'900'000, 19'020'000},
    {"13 m", 21'450'000, 21'850'000},
    {"11 m", 25'670'000, 26'100'000},
}};

}  // namespace schedule
