#pragma once

// The days a broadcast is on, as EiBi's Days column gives them: empty (daily), day names
// ("Mo"), ranges that may wrap ("Mo-Fr", "We-Mo"), lists ("Tu,Fr"), joined names ("SaSu"),
// digits with 1 for Monday ("135"), a weekday of the month ("1.Sa": the first Saturday) and
// dates ("12Apr", "24Dec"). Anything else ("irr", "alt", "Ram", "Tests") cannot be decided.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace schedule {

struct DayOfYear {
    unsigned month = 1;  // 1..12
    unsigned day = 1;    // 1..31
};
// The most days each month has: 29 for February, whose 29th comes only in a leap year.
inline constexpr std::array<unsigned, 12> kDaysInMonth{31, 29, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};

struct Days {
    enum class Kind { Daily, Weekdays, WeekdayOfMonth, Dates, Undecided };
    Kind kind = Kind::Daily;
    std::uint8_t weekdays = 0;  // Weekdays, WeekdayOfMonth: bit 0 Sunday .. bit 6 Saturday
    unsigned ordinal = 0;       // WeekdayOfMonth: 1 for the first ... 5
    std::vector<DayOfYear> dates;

    // Whether the broadcast is on that day; an undecided rule is never sure, and says false.
    bool On(std::chrono::sys_days day) const;
};

Days ReadDays(std::string_view text);

}  // namespace schedule
