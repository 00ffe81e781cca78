// Any bytes as a schedule file: every line is the header, empty, a broadcast or a problem with
// its line; every broadcast read has times, persistence and a frequency the panel can use, and
// "on the air" and the line a screen reader hears are made for it without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "schedule/Codes.h"
#include "schedule/OnNow.h"
#include "schedule/Schedule.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const schedule::Schedule s = schedule::ReadSchedule(bytes);
    const schedule::ReadReport& r = s.report;
    Require((r.header ? 1 : 0) + r.emptyLines + s.broadcasts.size() + r.problems.size() == r.lines);
    std::size_t last = 0;
    for (const schedule::RowProblem& problem : r.problems) {
        Require(problem.line > last && problem.line <= r.lines && !problem.reason.empty());
        last = problem.line;
    }
    const schedule::Moment moments[] = {schedule::MomentOf(2025, 4, 5, 0, 0),
                                        schedule::MomentOf(2028, 2, 29, 23, 59)};
    for (std::size_t i = 0; i < s.broadcasts.size(); ++i) {
        const schedule::Broadcast& b = s.broadcasts[i];
        Require(b.hz > 0 && b.line >= 1 && b.line <= r.lines);
        Require(b.startMinute >= 0 && b.startMinute < 1440);
        Require(b.endMinute >= 1 && b.endMinute <= 1440);
        Require(b.persistence >= 0 && b.persistence <= 8);
        Require(i == 0 || s.broadcasts[i - 1].hz <= b.hz);
        for (const schedule::Moment& moment : moments) {
            (void)schedule::OnAirAt(b, moment);
            (void)schedule::StartsWithin(b, moment, 60);
        }
        (void)schedule::SiteName(b.itu, b.remarks);
    }
    if (!s.broadcasts.empty()) {
        const std::int32_t hz = s.broadcasts.front().hz;
        const auto entries = schedule::OnNow(s.broadcasts, hz, 1500, moments[0]);
        Require(!schedule::Announcement(s.broadcasts, entries, hz).empty());
    }
    return 0;
}
