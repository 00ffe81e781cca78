#include "schedule/OnAir.h"

#include <algorithm>

namespace schedule {

using namespace std::chrono;

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr std::int32_t kLeastToleranceHz = 1000;

sys_days SeasonStart(sys_days day) {
    const Season season = SeasonOn(day);
    const unsigned m = season.letter == 'A' ? 3 : 10;
    return sys_days(year_month_weekday_last(year(season.year), month(m), weekday_last(Sunday)));
}

// The day a DDMM date falls on, in the year around the season `day` is in: from three months
// before the season begins, so a start date a little before it and a stop date at its end both
// land in the season's own year.
std::optional<sys_days> DateNear(DayOfYear date, sys_days day) {
    const sys_days from = SeasonStart(day) - days(91);
    const int first = static_cast<int>(year_month_day(from).year());
    for (int y = first; y <= first + 1; ++y) {
        const year_month_day ymd(year(y), month(date.month), std::chrono::day(date.day));
        if (!ymd.ok()) continue;  // 29 February in a common year
        const sys_days on(ymd);
        if (on >= from && on < from + days(366)) return on;
    }
    return std::nullopt;
}

OnAir OnDay(const Broadcast& b, sys_days day) {
    if (b.persistence == 8) return OnAir::No;
    const char season = SeasonOn(day).letter;
    if ((b.persistence == 4 && season != 'B') || (b.persistence == 5 && season != 'A'))
        return OnAir::No;
    if (b.start.date) {
        const auto start = DateNear(*b.start.date, day);
        if (!start || day < *start) return OnAir::No;
    }
    if (b.stop.date) {
        const auto stop = DateNear(*b.stop.date, day);
        if (!stop || day > *stop) return OnAir::No;
    }
    if (b.days.kind != Days::Kind::Undecided && !b.days.On(day)) return OnAir::No;
    const bool datesMissing = b.persistence == 6 && !b.start.date && !b.stop.date;
    return b.Undecided() || datesMissing ? OnAir::Maybe : OnAir::Yes;
}

}  // namespace

OnAir OnAirAt(const Broadcast& b, Moment moment) {
    if (b.endMinute > b.startMinute) {
        if (moment.minute < b.startMinute || moment.minute >= b.endMinute) return OnAir::No;
        return OnDay(b, moment.day);
    }
    // Over midnight: after the start today, or before the end on the day after it began.
    if (moment.minute >= b.startMinute) return OnDay(b, moment.day);
    if (moment.minute < b.endMinute) return OnDay(b, moment.day - days(1));
    return OnAir::No;
}

std::optional<int> StartsWithin(const Broadcast& b, Moment moment, int within) {
    const int until =
        ((b.startMinute - moment.minute) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
    if (until < 1 || until > within) return std::nullopt;
    if (OnAirAt(b, Later(moment, until)) == OnAir::No) return std::nullopt;
    return until;
}

Moment Later(Moment moment, int minutes) {
    const int total = moment.minute + minutes;
    const int dayShift =
        total >= 0 ? total / kMinutesPerDay : -((-total + kMinutesPerDay - 1) / kMinutesPerDay);
    return {moment.day + days(dayShift), total - dayShift * kMinutesPerDay};
}

std::int32_t MatchToleranceHz(int filterWidthHz) {
    return std::max<std::int32_t>(filterWidthHz / 2, kLeastToleranceHz);
}

std::vector<std::size_t> NearFrequency(const std::vector<Broadcast>& broadcasts, std::int32_t hz,
                                       std::int32_t toleranceHz) {
    std::vector<std::size_t> near;
    const std::int64_t low = static_cast<std::int64_t>(hz) - toleranceHz;
    const std::int64_t high = static_cast<std::int64_t>(hz) + toleranceHz;
    auto it = std::lower_bound(broadcasts.begin(), broadcasts.end(), low,
                               [](const Broadcast& b, std::int64_t v) { return b.hz < v; });
    for (; it != broadcasts.end() && it->hz <= high; ++it)
        near.push_back(static_cast<std::size_t>(it - broadcasts.begin()));
    return near;
}

}  // namespace schedule
