#pragma once

// The calendar a schedule is read against: a minute of a UTC day, and EiBi's seasons.

#include <chrono>
#include <string>

namespace schedule {

// A minute of a UTC day.
struct Moment {
    std::chrono::sys_days day;
    int minute = 0;  // 0..1439
};

Moment MomentAt(std::chrono::system_clock::time_point time);
Moment MomentOf(int year, unsigned month, unsigned day, int hour, int minute);

// EiBi's seasons: A (summer) from the last Sunday of March, B (winter) from the last Sunday of
// October to the last Sunday of March of the next year, named by the year they begin in.
struct Season {
    char letter = 'A';
    int year = 0;  // the year it begins in
};
Season SeasonOn(std::chrono::sys_days day);
// "sked-a26.csv": the name of the season's file on EiBi's site.
std::string SeasonFileName(Season season);

}  // namespace schedule
