#pragma once

#include <cstdint>
#include <optional>

#include "receiver/Commands.h"

namespace remote {

// The receiver as the protocol sees it: what a client may set and read. Modes and filters are
// rows of receiver::kModes and receiver::kFilters. A setter acts as the panel's own control does
// (the window shows it, the same command goes out); it raises serial::LinkError when the link
// fails, and leaves it closed.
class Receiver {
public:
    virtual ~Receiver() = default;

    // The frequency last sent; before the first, the one the entry box started with; nothing
    // when neither holds one (a change of mode or filter then cannot be sent).
    virtual std::optional<std::int32_t> FrequencyHz() const = 0;
    // One frequency command for that frequency.
    virtual void Tune(std::int32_t hz) = 0;

    // The mode and filter the receiver was last given.
    virtual int Mode() const = 0;
    virtual int Filter() const = 0;
    // How often the mode has changed, by any hand (a click, a client, a restore).
    virtual std::uint64_t ModeChanges() const = 0;
    // The mode and, when given, the filter changed together: one frequency command carrying
    // both, at the frequency last sent.
    virtual void SetModeAndFilter(int mode, std::optional<int> filter) = 0;

    // The volume level, 0..255.
    virtual int Volume() const = 0;
    virtual void SetVolume(int level) = 0;

    virtual bool SwitchOn(receiver::Switch which) const = 0;
    virtual void SetSwitch(receiver::Switch which, bool on) = 0;

    // Recalls the memory at that location as the Memories window does (one frequency command
    // with its mode and filter); false, and nothing sent, when the list has no such location.
    virtual bool RecallMemory(int location) = 0;
    // The location last recalled, by any hand; nothing before the first recall.
    virtual std::optional<int> RecalledMemory() const = 0;

    virtual void Off() = 0;
    virtual void Initialize() = 0;
};

}  // namespace remote
