/*
 * Keeps the merged device list current and signals changes. Each notice restarts a single-shot
 * timer, so a burst leads to one Refresh, 150 ms after its last notice. Refresh observes and
 * merges the devices, asks the watch for quick departures, and then swaps the new list in.
 */
#include "devices/DeviceList.h"

#include <algorithm>

#include "devices/DeviceAdvice.h"
#include "devices/DeviceMerge.h"
#include "devices/DeviceNotices.h"
#include "devices/DeviceScan.h"
#include "devices/RunningPrograms.h"

namespace devices {
namespace {

// Long enough to take udev's links of one plug-in together, short enough to follow at once.
constexpr int kSettleMs = 150;

}  // namespace

DeviceList::DeviceList(QObject* parent) : QObject(parent) {
    // The clock has to run before the first Refresh, which reads it.
    clock_.start();
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &DeviceList::Refresh);
    notices_ = WatchDeviceNotices([this] { settle_.start(); });
    Refresh();
}

const Device* DeviceList::ForPort(std::uint16_t n) const {
    const auto found = std::find_if(devices_.begin(), devices_.end(), [n](const Device& device) {
        return std::find(device.ports.begin(), device.ports.end(), n) != device.ports.end();
    });
    // The pointer leads into devices_ and holds only until Refresh replaces the list.
    return found == devices_.end() ? nullptr : &*found;
}

const Device* DeviceList::Named(const std::string& stableName) const {
    const auto found = std::find_if(devices_.begin(), devices_.end(), [&](const Device& device) {
        return device.stableName == stableName;
    });
    return found == devices_.end() ? nullptr : &*found;
}

void DeviceList::Refresh() {
    std::vector<Device> now = MergeDevices(ObserveDevices());
    advice_.clear();
    // The watch is fed on each refresh, ahead of the early return, so that its record of present
    // devices keeps up.
    for (const Device& gone : vanish_.Update(now, clock_.elapsed())) {
        const std::string chip = BrailleLookalikeChip(gone);
        if (!chip.empty() && ProgramRuns("brltty")) advice_.push_back(BrlttyAdvice(gone, chip));
    }
    if (now == devices_ && advice_.empty()) return;
    devices_ = std::move(now);
    emit Changed();
}

}  // namespace devices
