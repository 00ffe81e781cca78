#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

// Cuts the byte stream read off the line into commands. A command ends with its CR LF. Bytes
// left waiting when the line goes quiet are a command that lost its terminator: the panel pauses
// 100 ms after every command, so a quiet spell shorter than that (kQuietMs) ends it. Nothing here
// knows about time; the caller says when the line has been quiet.
class CommandFramer {
public:
    // How long the line must be quiet before waiting bytes are given up as a command of their
    // own: well under the panel's 100 ms pause, well over a byte's time at 9600 baud.
    static constexpr int kQuietMs = 50;
    // No command of the set is this long; a run of bytes without CR LF that reaches it is
    // handed out at once, so garbage on the line cannot pile up.
    static constexpr std::size_t kMaxPending = 64;

    // Takes the bytes as they came; returns the commands they complete, in order, each with its
    // CR LF (or, for an overlong run, without one).
    std::vector<std::string> Feed(std::string_view bytes);

    // The line has been quiet: the bytes still waiting, if any, as one command without CR LF.
    std::optional<std::string> Flush();

    bool HasPending() const { return !pending_.empty(); }

private:
    std::string pending_;
};

}  // namespace monitor
