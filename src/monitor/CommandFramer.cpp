/*
 * Collects incoming bytes in one buffer and cuts commands from its front; whatever lacks a
 * terminator stays for the next Feed or for Flush.
 */
#include "monitor/CommandFramer.h"

#include "receiver/Commands.h"

namespace monitor {

std::vector<std::string> CommandFramer::Feed(std::string_view bytes) {
    std::vector<std::string> commands;
    pending_.append(bytes);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = pending_.find(receiver::kLineEnd, start);
        if (end == std::string::npos) break;
        const std::size_t next = end + receiver::kLineEnd.size();
        commands.push_back(pending_.substr(start, next - start));
        start = next;
    }
    pending_.erase(0, start);
    // A CR at the very end may yet be followed by its LF.
    while (pending_.size() >= kMaxPending) {
        // 64 bytes ending in CR give a 63-byte command and leave the CR waiting, so an LF arriving
        // next still completes a terminator.
        const std::size_t keep = pending_.back() == '\r' ? 1 : 0;
        commands.push_back(pending_.substr(0, pending_.size() - keep));
        pending_.erase(0, pending_.size() - keep);
    }
    return commands;
}

std::optional<std::string> CommandFramer::Flush() {
    if (pending_.empty()) return std::nullopt;
    std::string command;
    // The swap also empties the buffer, so the next Feed starts afresh.
    command.swap(pending_);
    return command;
}

}  // namespace monitor
