/*
 * Reads the bytes of a schedule file into broadcasts sorted by frequency, with a report on its
 * lines. ReadSchedule converts the text to UTF-8, cuts it into lines and passes each row through
 * Fields and ReadRow, which checks the fields with the small parsers above it. A bad row becomes a
 * problem in the report and reading goes on. Whether the result is worth keeping is decided
 * separately, by RefuseSchedule, from the counts gathered here.
 */
#include <algorithm>

#include "schedule/Schedule.h"

namespace schedule {

namespace {

constexpr std::size_t kFields = 11;
constexpr std::int64_t kMaxKhz = 2'000'000;
constexpr int kMinutesPerDay = 24 * 60;

// ISO-8859-1 to UTF-8: every byte is the code point of the same number.
std::string Utf8FromLatin1(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below as
        // ASCII, hence the cast.
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            text += byte;
        } else {
            // Two bytes hold the upper two and lower six bits: 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// The caller must have checked that the text is all digits and short enough for an int; Minutes
// and Date pass two digits at a time.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool AllDigits(std::string_view text) {
    // Empty text is refused here because all_of is true of an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), Digit);
}

// "16.3" kHz in Hz; nothing when it is no frequency.
std::optional<std::int32_t> Frequency(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // The whole part must be there, so ".5" fails, and three decimals at most keep the result in
    // whole Hz.
    if (!AllDigits(whole) || whole.size() > 7 || fraction.size() > 3) return std::nullopt;
    // A point needs digits after it: "16." fails here.
    if (point != std::string_view::npos && !AllDigits(fraction)) return std::nullopt;
    std::int64_t hz = 0;
    for (const char c : whole) hz = hz * 10 + (c - '0');
    // Checked before the multiplication: 2000000 kHz with ".999" is 2000000999 Hz, which still
    // fits the 32-bit result.
    if (hz > kMaxKhz) return std::nullopt;
    hz *= 1000;
    // The first decimal is worth 100 Hz, the next 10, the last 1: "16.3" gives 16000 + 3 * 100 =
    // 16300.
    std::int64_t scale = 100;
    for (const char c : fraction) {
        hz += (c - '0') * scale;
        scale /= 10;
    }
    if (hz <= 0) return std::nullopt;
    return static_cast<std::int32_t>(hz);
}

// "HHMM": minutes of the day, 2400 only as an end.
std::optional<int> Minutes(std::string_view text, bool end) {
    if (text.size() != 4 || !AllDigits(text)) return std::nullopt;
    const int hours = Number(text.substr(0, 2));
    const int minutes = Number(text.substr(2));
    // As an end "2400" gives 1440; as a start it is refused, and "2430" is refused as either.
    if (minutes > 59 || hours > 24 || (hours == 24 && (!end || minutes != 0))) return std::nullopt;
    return hours * 60 + minutes;
}

// Never fails the row: text that is no date only marks the field undecided, and the text is kept
// as given. "3108[0622]" gives day 31 of month 8.
DateField Date(std::string_view text) {
    DateField field;
    field.text = std::string(text);
    const std::size_t bracket = text.find('[');
    const std::string_view date = text.substr(0, bracket);
    // An empty field, or a tag alone such as "[0923]", means no date was given, which is not the
    // same as undecided.
    if (date.empty()) return field;
    if (date.size() != 4 || !AllDigits(date)) {
        field.undecided = true;
        return field;
    }
    const auto day = static_cast<unsigned>(Number(date.substr(0, 2)));
    const auto month = static_cast<unsigned>(Number(date.substr(2)));
    // The month is tested first, as it indexes the table of days. "3102" fails on the day.
    if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) {
        field.undecided = true;
        return field;
    }
    field.date = DayOfYear{month, day};
    return field;
}

// Cuts a line at its semicolons.
std::vector<std::string_view> Fields(std::string_view line) {
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> fields;
    fields.reserve(kFields + 1);
    while (true) {
        const std::size_t semicolon = line.find(';');
        fields.push_back(line.substr(0, semicolon));
        if (semicolon == std::string_view::npos) break;
        line.remove_prefix(semicolon + 1);
    }
    // A semicolon that ends the line closes its last field.
    if (fields.size() == kFields + 1 && fields.back().empty()) fields.pop_back();
    return fields;
}

// A broadcast from its fields, or why it cannot be read.
std::string ReadRow(const std::vector<std::string_view>& f, Broadcast& row) {
    // Returns the first reason found, or an empty string on success. The checks that can refuse
    // the row come before the first assignment to it, so a refused row is left as it was.
    if (f.size() != kFields)
        return std::to_string(f.size()) + " fields where " + std::to_string(kFields) +
               " are expected";
    const auto hz = Frequency(f[0]);
    if (!hz) return "the frequency \"" + std::string(f[0]) + "\" is not a number of kHz";
    const std::string_view time = f[1];
    // The length and the hyphen are tested before cutting, so substr stays within the text and
    // both halves have four characters.
    const auto start =
        time.size() == 9 && time[4] == '-' ? Minutes(time.substr(0, 4), false) : std::nullopt;
    const auto end =
        time.size() == 9 && time[4] == '-' ? Minutes(time.substr(5), true) : std::nullopt;
    if (!start || !end) return "the time \"" + std::string(time) + "\" is not HHMM-HHMM";
    const std::string_view p = f[8];
    if (p.size() > 1 || (p.size() == 1 && (p[0] < '0' || p[0] > '8')))
        return "the persistence \"" + std::string(p) + "\" is not 0 to 8";
    row.hz = *hz;
    row.startMinute = *start;
    // An end of 0000 means the midnight that closes the day: "2200-0000" becomes 1320 to 1440 and
    // does not count as running over midnight.
    row.endMinute = *end == 0 ? kMinutesPerDay : *end;
    row.daysText = std::string(f[2]);
    row.days = ReadDays(f[2]);
    row.itu = std::string(f[3]);
    row.station = std::string(f[4]);
    row.language = std::string(f[5]);
    row.target = std::string(f[6]);
    row.remarks = std::string(f[7]);
    // An empty persistence field counts as 1.
    row.persistence = p.empty() ? 1 : p[0] - '0';
    row.start = Date(f[9]);
    row.stop = Date(f[10]);
    return {};
}

}  // namespace

Schedule ReadSchedule(std::string_view bytes) {
    // The line and field views below look into this string, so it has to live until the loop ends;
    // ReadRow copies what it keeps.
    const std::string text = Utf8FromLatin1(bytes);
    Schedule schedule;
    ReadReport& report = schedule.report;
    std::string_view rest = text;
    while (!rest.empty()) {
        // CR LF, LF or a lone CR ends a line.
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        if (end == std::string_view::npos) {
            rest = {};
        } else {
            // CR LF is taken as one ending, otherwise it would add an empty line to the count and
            // shift the line numbers in the problems.
            const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
            rest.remove_prefix(end + (crlf ? 2 : 1));
        }
        // Counted before any line is skipped, so the numbers match the lines of the file.
        const std::size_t number = ++report.lines;
        // Only the first line can be the header. Without one, reading still goes on and the report
        // says so.
        if (number == 1 && line.starts_with("kHz:")) {
            report.header = true;
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            ++report.emptyLines;
            continue;
        }
        Broadcast row;
        row.line = number;
        if (std::string reason = ReadRow(Fields(line), row); !reason.empty()) {
            report.problems.push_back({number, std::move(reason)});
            continue;
        }
        // The two counts are independent: one broadcast can be in both.
        if (row.Undecided()) ++report.undecided;
        if (row.persistence == 8) ++report.inactive;
        schedule.broadcasts.push_back(std::move(row));
    }
    // Stable, so broadcasts on the same frequency stay in file order.
    std::stable_sort(schedule.broadcasts.begin(), schedule.broadcasts.end(),
                     [](const Broadcast& a, const Broadcast& b) { return a.hz < b.hz; });
    return schedule;
}

std::optional<std::string> RefuseSchedule(const Schedule& schedule, std::size_t leastBroadcasts) {
    const std::size_t read = schedule.broadcasts.size();
    const std::size_t unreadable = schedule.report.problems.size();
    if (!schedule.report.header) return "it is not an EiBi schedule (its first line is no header)";
    if (read < leastBroadcasts)
        return "it holds " + std::to_string(read) + " broadcasts, fewer than the " +
               std::to_string(leastBroadcasts) + " a schedule has";
    // Exactly a quarter still passes: 25 unreadable rows of 100 are accepted, 26 are refused. The
    // header and empty lines are not counted as rows.
    if (unreadable * 4 > read + unreadable)
        return std::to_string(unreadable) + " of its " + std::to_string(read + unreadable) +
               " rows cannot be read";
    return std::nullopt;
}

// The number of broadcasts is passed in because the report does not hold it.
std::string ReadReport::Text(std::size_t broadcasts) const {
    std::string text = std::to_string(broadcasts) + " broadcasts read, " +
                       std::to_string(undecided) + " of them undecided, " +
                       std::to_string(inactive) + " inactive; " + std::to_string(problems.size()) +
                       (problems.size() == 1 ? " row unreadable" : " rows unreadable");
    if (!header) text += "; the file has no EiBi header";
    for (const RowProblem& problem : problems)
        text += "\nline " + std::to_string(problem.line) + ": " + problem.reason;
    return text;
}

}  // namespace schedule
