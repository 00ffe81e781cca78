#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devices/Device.h"

namespace devices {

// "Find my adapter": from the moment it starts, the first device that comes (plugged in, or
// unplugged and plugged in again) is the one the user means.
class AdapterFinder {
public:
    // The devices present as the search begins.
    explicit AdapterFinder(const std::vector<Device>& now);

    // The stable name of a device that came since the start, or nothing yet.
    std::optional<std::string> Update(const std::vector<Device>& now);

private:
    std::set<std::string> present_;  // present since the start, never gone meanwhile
};

// Devices that vanish just after they appear: a service of the system took them.
class QuickVanishWatch {
public:
    static constexpr long long kQuickMs = 3000;

    // The devices of `now` (at `nowMs`, a monotonic clock) that were present at the last update
    // and are gone less than kQuickMs after they first appeared.
    std::vector<Device> Update(const std::vector<Device>& now, long long nowMs);

private:
    struct Seen {
        Device device;
        long long appearedMs = 0;
    };
    std::vector<Seen> present_;
    bool first_ = true;
};

}  // namespace devices
