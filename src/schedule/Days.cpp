/*
 * Parses the text of a days column into a rule and tests whether a given day meets it. ReadDays
 * tries the narrow forms first, then a comma-separated list of names and ranges, and the helpers
 * return nothing for text they cannot read, which makes the whole rule Undecided. Days::On then
 * evaluates the rule by its kind. Both sides share one numbering of weekdays, with Sunday as bit
 * 0.
 */
#include "schedule/Days.h"

#include <array>
#include <optional>

namespace schedule {

using namespace std::chrono;

namespace {

// EiBi's day names, Sunday first as std::chrono::weekday counts them.
constexpr std::array<std::string_view, 7> kDayNames{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
constexpr std::array<std::string_view, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Starts from a new Days, so bits already gathered from earlier entries are not carried into the
// result.
Days Undecided() {
    Days days;
    days.kind = Days::Kind::Undecided;
    return days;
}

// The index returned is also the weekday's bit number in the masks; matching is case-sensitive.
std::optional<unsigned> DayName(std::string_view text) {
    for (unsigned i = 0; i < kDayNames.size(); ++i)
        if (text == kDayNames[i]) return i;
    return std::nullopt;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "135": 1 is Monday .. 7 Sunday.
std::optional<std::uint8_t> DigitDays(std::string_view text) {
    std::uint8_t mask = 0;
    for (const char c : text) {
        if (c < '1' || c > '7') return std::nullopt;
        // The remainder moves 7 to bit 0 for Sunday and leaves 1 to 6 alone: "135" sets bits 1, 3
        // and 5, a mask of 42.
        mask |= static_cast<std::uint8_t>(1U << ((c - '0') % 7));
    }
    return mask;
}

// "Mo", "SaSu", "Mo-Fr", "We-Mo".
std::optional<std::uint8_t> NamedDays(std::string_view text) {
    if (text.size() == 5 && text[2] == '-') {
        const auto from = DayName(text.substr(0, 2));
        const auto to = DayName(text.substr(3, 2));
        if (!from || !to) return std::nullopt;
        std::uint8_t mask = 0;
        // The end is tested after its bit is set, so "Mo-Mo" gives one day, and stepping modulo 7
        // carries "We-Mo" through 3, 4, 5, 6, 0, 1.
        for (unsigned day = *from;; day = (day + 1) % 7) {
            mask |= static_cast<std::uint8_t>(1U << day);
            if (day == *to) break;
        }
        return mask;
    }
    // Joined names are read two characters at a time, so an odd length cannot be valid.
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::uint8_t mask = 0;
    for (std::size_t at = 0; at < text.size(); at += 2) {
        const auto day = DayName(text.substr(at, 2));
        if (!day) return std::nullopt;
        mask |= static_cast<std::uint8_t>(1U << *day);
    }
    return mask;
}

// "12Apr".
std::optional<DayOfYear> Date(std::string_view text) {
    // One or two digits and a three-letter month make four or five characters.
    if (text.size() < 4 || text.size() > 5) return std::nullopt;
    const std::string_view digits = text.substr(0, text.size() - 3);
    if (!AllDigits(digits)) return std::nullopt;
    unsigned day = 0;
    for (const char c : digits) day = day * 10 + static_cast<unsigned>(c - '0');
    for (unsigned m = 0; m < kMonthNames.size(); ++m)
        if (text.substr(digits.size()) == kMonthNames[m]) {
            // "29Feb" passes since no year is known here; "30Feb" is refused.
            if (day < 1 || day > kDaysInMonth[m]) return std::nullopt;
            return DayOfYear{m + 1, day};
        }
    return std::nullopt;
}

}  // namespace

Days ReadDays(std::string_view text) {
    Days days;
    if (text.empty()) return days;
    // "1.Sa": a weekday of the month.
    if (text.size() == 4 && text[1] == '.' && text[0] >= '1' && text[0] <= '5') {
        const auto day = DayName(text.substr(2));
        if (!day) return Undecided();
        days.kind = Days::Kind::WeekdayOfMonth;
        days.ordinal = static_cast<unsigned>(text[0] - '0');
        days.weekdays = static_cast<std::uint8_t>(1U << *day);
        return days;
    }
    // Digits mean weekdays here, not a day of the month; a 0, 8 or 9 leaves the rule undecided.
    if (AllDigits(text)) {
        const auto mask = DigitDays(text);
        if (!mask) return Undecided();
        days.kind = Days::Kind::Weekdays;
        days.weekdays = *mask;
        return days;
    }
    if (const auto date = Date(text)) {
        days.kind = Days::Kind::Dates;
        days.dates.push_back(*date);
        return days;
    }
    days.kind = Days::Kind::Weekdays;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const auto mask = NamedDays(text.substr(0, comma));
        // One unreadable entry undecides the whole list: "Mo,irr" does not become Monday alone.
        if (!mask) return Undecided();
        days.weekdays |= *mask;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return days;
}

bool Days::On(sys_days day) const {
    const unsigned weekdayBit = 1U << weekday(day).c_encoding();
    switch (kind) {
        case Kind::Daily:
            return true;
        case Kind::Weekdays:
            return (weekdays & weekdayBit) != 0;
        case Kind::WeekdayOfMonth: {
            const unsigned dayOfMonth = static_cast<unsigned>(year_month_day(day).day());
            // Days 1 to 7 are the first of their weekday, 8 to 14 the second: the 15th gives 14 /
            // 7 + 1 = 3.
            return (weekdays & weekdayBit) != 0 && (dayOfMonth - 1) / 7 + 1 == ordinal;
        }
        case Kind::Dates: {
            const year_month_day date(day);
            for (const DayOfYear& d : dates)
                if (static_cast<unsigned>(date.month()) == d.month &&
                    static_cast<unsigned>(date.day()) == d.day)
                    return true;
            return false;
        }
        // False here means not known, so a caller that must tell it from a real no has to check
        // kind first, as OnDay does.
        case Kind::Undecided:
            break;
    }
    return false;
}

}  // namespace schedule
