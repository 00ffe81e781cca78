/*
 * Turns clock times and dates into a UTC day with a minute, and days into a season and its file
 * name. Results depend on the arguments alone.
 */
#include "schedule/Calendar.h"

namespace schedule {

using namespace std::chrono;

namespace {

constexpr int kMinutesPerDay = 24 * 60;

sys_days LastSunday(int y, unsigned m) {
    return sys_days(year_month_weekday_last(year(y), month(m), weekday_last(Sunday)));
}

}  // namespace

Moment MomentAt(system_clock::time_point time) {
    // Flooring goes to the earlier day even before 1970, which keeps the minute at 0 or more.
    const sys_days day = floor<days>(time);
    const auto minutes = duration_cast<std::chrono::minutes>(time - day).count();
    return {day, static_cast<int>(minutes % kMinutesPerDay)};
}

Moment MomentOf(int y, unsigned m, unsigned d, int hour, int minute) {
    return {sys_days(year(y) / month(m) / day(d)), hour * 60 + minute};
}

Season SeasonOn(sys_days day) {
    const int y = static_cast<int>(year_month_day(day).year());
    // Early months belong to the season begun the October before: 1 March 2026 gives B 2025, 29
    // March 2026 already A 2026.
    if (day < LastSunday(y, 3)) return {'B', y - 1};
    if (day < LastSunday(y, 10)) return {'A', y};
    return {'B', y};
}

std::string SeasonFileName(Season season) {
    const int yy = ((season.year % 100) + 100) % 100;
    std::string name = "sked-";
    name += static_cast<char>(season.letter - 'A' + 'a');
    name += static_cast<char>('0' + yy / 10);
    name += static_cast<char>('0' + yy % 10);
    return name + ".csv";
}

}  // namespace schedule
