/*
 * Builds the text of one monitor line from a command's bytes and two texts made beforehand. The
 * time and gap helpers run first, and their results are passed to the line builder, which decodes
 * the bytes, pads the columns and appends the meaning. Nothing is kept between calls.
 */
#include "monitor/MonitorLine.h"

#include <cstdio>
#include <ctime>

#include "receiver/Commands.h"

namespace monitor {
namespace {

// The longest command of the set, escaped: "ME0000120050000012500\r\n".
constexpr std::size_t kWireColumn = 25;
constexpr std::size_t kGapColumn = 10;

// Sets a minimum width only: longer text is left whole and pushes the rest of the line right.
void PadTo(std::string& text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
}

}  // namespace

std::string LocalTimeText(std::chrono::system_clock::time_point when) {
    const auto sinceEpoch = when.time_since_epoch();
    // Rounding down, not toward zero, keeps the milliseconds within 0 to 999 even before the
    // epoch: -1 ms gives second -1 and 999 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&whole, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return text;
}

std::string GapText(std::optional<std::chrono::milliseconds> gap) {
    if (!gap) return "-";
    const long long ms = gap->count();
    char text[48];
    // The sign is printed apart from the digits, since -5 ms divided by 1000 is 0 and would lose
    // it: the result is "-0.005 s".
    std::snprintf(text, sizeof text, "%s%lld.%03lld s", ms < 0 ? "-" : "+",
                  (ms < 0 ? -ms : ms) / 1000, (ms < 0 ? -ms : ms) % 1000);
    return text;
}

std::string MonitorLine(std::string_view time, std::string_view gap, std::string_view wire) {
    const receiver::DecodedCommand decoded = receiver::DecodeCommand(wire);
    std::string line(time);
    line += "  ";
    if (gap.size() < kGapColumn) line.append(kGapColumn - gap.size(), ' ');
    line += gap;
    line += "  ";
    std::string escaped = receiver::EscapeWireText(wire);
    PadTo(escaped, kWireColumn);
    line += escaped;
    line += "  ";
    if (decoded.Flagged()) {
        line += kFlag;
        line += ' ';
    }
    line += decoded.meaning;
    return line;
}

}  // namespace monitor
