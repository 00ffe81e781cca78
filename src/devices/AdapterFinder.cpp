/*
 * Compares successive device lists by stable name, to spot a device that arrives and devices that
 * leave soon after arriving. Both classes carry their record of present devices from one update to
 * the next, and a listed device not marked present counts as gone.
 */
#include "devices/AdapterFinder.h"

#include <algorithm>

namespace devices {

AdapterFinder::AdapterFinder(const std::vector<Device>& now) {
    for (const Device& device : now) {
        if (device.present) present_.insert(device.stableName);
    }
}

std::optional<std::string> AdapterFinder::Update(const std::vector<Device>& now) {
    std::set<std::string> still;
    std::optional<std::string> came;
    for (const Device& device : now) {
        if (!device.present) continue;
        if (present_.contains(device.stableName)) {
            still.insert(device.stableName);
        } else if (!came) {
            // The newcomer is not added to present_, so a later update still sees it as new.
            came = device.stableName;
        }
    }
    // An adapter unplugged meanwhile counts as new when it is back.
    present_ = std::move(still);
    return came;
}

std::vector<Device> QuickVanishWatch::Update(const std::vector<Device>& now, long long nowMs) {
    std::vector<Seen> present;
    for (const Device& device : now) {
        if (!device.present) continue;
        const auto before = std::find_if(present_.begin(), present_.end(), [&](const Seen& seen) {
            return seen.device.stableName == device.stableName;
        });
        // Those present at the first look have been there for an unknown while.
        const long long appeared =
            before != present_.end() ? before->appearedMs : (first_ ? nowMs - kQuickMs : nowMs);
        // A device still there keeps its first time. One found at the first look is dated 3000 ms
        // back, so its departure never counts as quick.
        present.push_back({device, appeared});
    }
    std::vector<Device> vanished;
    for (const Seen& seen : present_) {
        const bool gone = std::none_of(present.begin(), present.end(), [&](const Seen& now) {
            return now.device.stableName == seen.device.stableName;
        });
        // For a device that appeared at 10000, gone at 12999 is reported and gone at 13000 is not.
        if (gone && nowMs - seen.appearedMs < kQuickMs) vanished.push_back(seen.device);
    }
    present_ = std::move(present);
    first_ = false;
    return vanished;
}

}  // namespace devices
