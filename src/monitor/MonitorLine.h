#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// One printed line per command, e.g.
//
//   14:03:07.125    +0.101 s  J4501\r\n                  AGC on
//   14:03:09.480    +2.355 s  J407a\r\n                  !! level 7a is not two upper-case ...
//
// the local time the command ended, the gap since the previous command ("-" for the first), the
// bytes as sent with CR LF and other control bytes escaped, and the meaning, decoded with the
// panel's own command tables. A command the panel would never send is flagged with "!!".
inline constexpr std::string_view kFlag = "!!";

// "HH:MM:SS.mmm" in the local time zone.
std::string LocalTimeText(std::chrono::system_clock::time_point when);

// "+0.101 s", or "-" when there was no previous command.
std::string GapText(std::optional<std::chrono::milliseconds> gap);

// The whole line, without a line end.
std::string MonitorLine(std::string_view time, std::string_view gap, std::string_view wire);

}  // namespace monitor
