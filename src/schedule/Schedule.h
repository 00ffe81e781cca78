#pragma once

// EiBi's broadcast schedule (sked-Xyy.csv): ISO-8859-1 text, semicolon-separated, a width
// header ("kHz:75;Time(UTC):93;...") and one broadcast per row:
//   kHz;HHMM-HHMM;Days;ITU;Station;Lng;Target;Remarks;P;Start;Stop
// Start and stop are DDMM dates, either with a last-checked tag in brackets ("3108[0622]",
// "[0923]"). P is the persistence: 8 inactive, 4 winter only, 5 summer only, 6 between its
// dates, 0..3 on as scheduled.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/Calendar.h"
#include "schedule/Days.h"

namespace schedule {

// A start or stop date; `undecided` when the text is no date ("9999f", "3102").
struct DateField {
    std::optional<DayOfYear> date;
    bool undecided = false;
    std::string text;  // as the file gives it, the tag included
};

struct Broadcast {
    std::size_t line = 0;  // 1-based, in the file
    std::int32_t hz = 0;
    int startMinute = 0;  // 0..1439
    int endMinute = 0;    // 1..1440; before the start when the broadcast runs over midnight
    std::string daysText;
    Days days;
    std::string itu;
    std::string station;  // UTF-8
    std::string language;
    std::string target;
    std::string remarks;
    int persistence = 1;  // 0..8
    DateField start;
    DateField stop;

    // The days or the dates cannot be decided: "on now" can only say maybe.
    bool Undecided() const {
        return days.kind == Days::Kind::Undecided || start.undecided || stop.undecided;
    }
};

struct RowProblem {
    std::size_t line = 0;
    std::string reason;
};

// What reading found: every line of the file is the header, empty, a broadcast or a problem.
struct ReadReport {
    bool header = false;  // the width header came first
    std::size_t lines = 0;
    std::size_t emptyLines = 0;
    std::size_t undecided = 0;  // broadcasts kept but marked
    std::size_t inactive = 0;   // broadcasts kept, persistence 8
    std::vector<RowProblem> problems;
    // "9750 broadcasts read, 169 of them undecided, 160 inactive; 0 rows unreadable", then one
    // line per unreadable row.
    std::string Text(std::size_t broadcasts) const;
};

struct Schedule {
    std::vector<Broadcast> broadcasts;  // in ascending frequency
    ReadReport report;
};

Schedule ReadSchedule(std::string_view bytes);

// Why a file read is no schedule to keep: no EiBi header, fewer than `leastBroadcasts` rows
// read, or more than a quarter of its rows unreadable; nothing when it is one.
std::optional<std::string> RefuseSchedule(const Schedule& schedule, std::size_t leastBroadcasts);

}  // namespace schedule
